#include "window/RouteTable.h"

#include <cstdio>

#include "net/IPFunctions.h"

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

std::vector<TRouteLine> ReadRouteTable(const std::string& Bytes) {
  std::vector<TRouteLine> Routes;
  for (const std::string& Line : RouteTableLines(Bytes)) {
    std::vector<std::string> Fields = SplitText(Line, ",");
    if (Fields.size() < 2) continue;
    Routes.push_back({Fields[0], Fields[1]});
  }
  return Routes;
}

std::string RouteTablePath(const std::string& ProgramFile) {
  size_t Last = ProgramFile.find_last_of("\\:");
  std::string Directory = Last == std::string::npos ? std::string() : ProgramFile.substr(0, Last + 1);
  return StripTrailingBackslash(Directory) + "\\RouteTable.tab";
}

// Plain C files: the program carries no stream library, which would double
// its size for this one read.
bool ReadRouteTableFile(const std::string& Path, std::string& Bytes) {
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) return false;
  Bytes.clear();
  char Buffer[4096];
  size_t Got;
  while ((Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0) Bytes.append(Buffer, Got);
  bool Whole = std::ferror(File) == 0;
  std::fclose(File);
  return Whole;
}
