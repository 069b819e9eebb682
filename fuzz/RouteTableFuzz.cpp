// RouteTable.tab is a text file anyone can edit beside the program. The
// input is the file; every route it gives is converted to the routing
// table's form the way the connected session adds it.
#include "net/IPFunctions.h"
#include "window/RouteTable.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The lines hold no line ends, and together with them give the file back.
  size_t length = 0;
  const std::vector<std::string> lines = RouteTableLines(bytes);
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    length += line.size();
  }
  FUZZ_CHECK(length <= bytes.size());
  FUZZ_CHECK(lines.size() <= bytes.size());

  const std::vector<TRouteLine> routes = ReadRouteTable(bytes);
  FUZZ_CHECK(routes.size() <= lines.size());
  for (const TRouteLine& route : routes) {
    FUZZ_CHECK(route.Dest.find(',') == std::string::npos && route.Mask.find(',') == std::string::npos);
    (void)IpTextToDWord(route.Dest);
    (void)IpTextToDWord(route.Mask);
  }
  // The file as a program path too: the list's place beside it.
  const std::string path = RouteTablePath(bytes);
  FUZZ_CHECK(path.size() >= 15 && path.compare(path.size() - 15, 15, "\\RouteTable.tab") == 0);
  return 0;
}
