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

  // Every route is a network and its mask of leading one bits, never the
  // default route; each line is a route, skipped, or empty.
  const TRouteList list = ReadRouteTable(bytes);
  FUZZ_CHECK(list.Skipped >= 0 && list.Routes.size() + static_cast<size_t>(list.Skipped) <= lines.size());
  for (const TRouteLine& route : list.Routes) {
    FUZZ_CHECK(route.Dest.find_first_of(", \t") == std::string::npos &&
               route.Mask.find_first_of(", \t") == std::string::npos);
    // The routing table's form holds the first number in the lowest byte.
    const uint32_t dest = __builtin_bswap32(IpTextToDWord(route.Dest));
    const uint32_t mask = __builtin_bswap32(IpTextToDWord(route.Mask));
    const uint32_t hostBits = ~mask;
    FUZZ_CHECK(mask != 0 && (hostBits & (hostBits + 1)) == 0 && (dest & hostBits) == 0);
  }
  // The file as a program path too: the list's place beside it.
  const std::string path = RouteTablePath(bytes);
  FUZZ_CHECK(path.size() >= 15 && path.compare(path.size() - 15, 15, "\\RouteTable.tab") == 0);
  return 0;
}
