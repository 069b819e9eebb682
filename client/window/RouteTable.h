// RouteTable.tab, the route list beside the program: one route a line, the
// destination network and its mask as dotted address texts separated by a
// comma, in the system's ANSI code page.
#pragma once

#include <string>
#include <vector>

// The file's lines: a line ends at CR LF, LF or CR; a final line end adds no
// empty line.
std::vector<std::string> RouteTableLines(const std::string& Bytes);

struct TRouteLine {
  std::string Dest;
  std::string Mask;
};

// The list as the session uses it: the routes in the order of their lines,
// and how many lines were no route.
struct TRouteList {
  std::vector<TRouteLine> Routes;
  int Skipped = 0;
};

// A line is a route when its first two comma-separated fields, blanks around
// them removed, are a network address and its mask: four decimal numbers of
// 0 to 255 each (no leading zero, which the system would read as octal), a
// mask of leading one bits, and no address bit outside the mask. Fields after
// the second are ignored. A mask of 0.0.0.0 is a default route, which would
// send everything through the tunnel again: it is skipped like any line that
// is no route (garbage, UTF-16 text, a line without its mask). Empty and
// blank lines are not counted.
TRouteList ReadRouteTable(const std::string& Bytes);

// Where the list lives: the directory of ProgramFile (a Windows path), one
// final backslash removed, then "\RouteTable.tab".
std::string RouteTablePath(const std::string& ProgramFile);

enum class TRouteFileRead {
  Read,
  Missing,     // no file of that name: the list is empty
  Unreadable,  // it exists but cannot be read whole (a folder, a locked file)
};

// The whole file into Bytes.
TRouteFileRead ReadRouteTableFile(const std::string& Path, std::string& Bytes);
