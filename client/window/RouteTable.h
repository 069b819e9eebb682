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

// The routes of the file's bytes, in order. Fields are split at every comma
// and not trimmed (blanks belong to the address text); fields after the
// second are ignored; a line without a comma (an empty one too) is skipped.
std::vector<TRouteLine> ReadRouteTable(const std::string& Bytes);

// Where the list lives: the directory of ProgramFile (a Windows path), one
// final backslash removed, then "\RouteTable.tab".
std::string RouteTablePath(const std::string& ProgramFile);

// The whole file; false when it cannot be opened (as when it does not exist).
bool ReadRouteTableFile(const std::string& Path, std::string& Bytes);
