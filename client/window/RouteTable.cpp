#include "window/RouteTable.h"

#include <cerrno>
#include <cstdio>

#include "common/WinTypes.h"
#include "net/IPFunctions.h"

namespace {

std::string TrimBlanks(const std::string& Text) {
  size_t First = Text.find_first_not_of(" \t");
  if (First == std::string::npos) return std::string();
  return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// Four decimal numbers of 0 to 255 separated by dots, the first in the
// highest byte of Value.
bool ParseDottedAddress(const std::string& Text, DWORD& Value) {
  Value = 0;
  size_t At = 0;
  for (int Part = 0; Part < 4; ++Part) {
    if (Part > 0) {
      if (At >= Text.size() || Text[At] != '.') return false;
      ++At;
    }
    size_t Start = At;
    DWORD Number = 0;
    while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9' && At - Start < 3)
      Number = Number * 10 + static_cast<DWORD>(Text[At++] - '0');
    size_t Digits = At - Start;
    if (Digits == 0 || Number > 255 || (Digits > 1 && Text[Start] == '0')) return false;
    Value = (Value << 8) | Number;
  }
  return At == Text.size();
}

bool IsRoute(const std::string& Dest, const std::string& Mask) {
  DWORD DestValue, MaskValue;
  if (!ParseDottedAddress(Dest, DestValue) || !ParseDottedAddress(Mask, MaskValue)) return false;
  DWORD HostBits = ~MaskValue;
  bool Contiguous = (HostBits & (HostBits + 1)) == 0;
  return Contiguous && MaskValue != 0 && (DestValue & HostBits) == 0;
}

}  // namespace

std::vector<std::string> RouteTableLines(const std::string& Bytes) {
  std::vector<std::string> Lines;
  size_t At = 0;
  while (At < Bytes.size()) {
    size_t End = Bytes.find_first_of("\r\n", At);
    if (End == std::string::npos) {
      Lines.push_back(Bytes.substr(At));
      break;
    }
    Lines.push_back(Bytes.substr(At, End - At));
    At = End + 1;
    if (Bytes[End] == '\r' && At < Bytes.size() && Bytes[At] == '\n') ++At;
  }
  return Lines;
}

TRouteList ReadRouteTable(const std::string& Bytes) {
  TRouteList List;
  for (const std::string& Line : RouteTableLines(Bytes)) {
    if (TrimBlanks(Line).empty()) continue;
    std::vector<std::string> Fields = SplitText(Line, ",");
    if (Fields.size() >= 2) {
      TRouteLine Route{TrimBlanks(Fields[0]), TrimBlanks(Fields[1])};
      if (IsRoute(Route.Dest, Route.Mask)) {
        List.Routes.push_back(Route);
        continue;
      }
    }
    ++List.Skipped;
  }
  return List;
}

std::string RouteTablePath(const std::string& ProgramFile) {
  size_t Last = ProgramFile.find_last_of("\\:");
  std::string Directory = Last == std::string::npos ? std::string() : ProgramFile.substr(0, Last + 1);
  return StripTrailingBackslash(Directory) + "\\RouteTable.tab";
}

// Plain C files: the program carries no stream library, which would double
// its size for this one read. The run time answers ENOENT only when there is
// no such file; a folder, a file another program holds locked, or a denied
// read give other codes (or fail in the middle of the read).
TRouteFileRead ReadRouteTableFile(const std::string& Path, std::string& Bytes) {
  Bytes.clear();
  errno = 0;
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) return errno == ENOENT ? TRouteFileRead::Missing : TRouteFileRead::Unreadable;
  char Buffer[4096];
  size_t Got;
  while ((Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0) Bytes.append(Buffer, Got);
  bool Whole = std::ferror(File) == 0;
  std::fclose(File);
  if (Whole) return TRouteFileRead::Read;
  Bytes.clear();
  return TRouteFileRead::Unreadable;
}
