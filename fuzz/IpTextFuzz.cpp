// The route list file RouteTable.tab is read line by line (SplitText), each
// line split into destination and mask (TakeToken) and each address turned
// into the routing table's form (IpTextToDWord). Input: one byte giving the
// separator length (0-3), the separator, then the text.
#include "net/IPFunctions.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Four dotted numbers of 0-255 written plainly: the address whose value is
// known without the conversion's rules for other texts.
bool PlainAddress(const std::string& text, DWORD& value) {
  unsigned part[4];
  char end;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &part[0], &part[1], &part[2], &part[3], &end) != 4)
    return false;
  for (unsigned p : part)
    if (p > 255) return false;
  char again[16];
  std::snprintf(again, sizeof again, "%u.%u.%u.%u", part[0], part[1], part[2], part[3]);
  if (text != again) return false;
  value = part[0] | part[1] << 8 | part[2] << 16 | static_cast<DWORD>(part[3]) << 24;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t separatorLength = data[0] % 4 < size - 1 ? data[0] % 4 : size - 1;
  const std::string separator(reinterpret_cast<const char*>(data) + 1, separatorLength);
  const std::string text(reinterpret_cast<const char*>(data) + 1 + separatorLength,
                         size - 1 - separatorLength);

  // The parts joined by the separator give the text back.
  const std::vector<std::string> lines = SplitText(text, separator);
  FUZZ_CHECK(!lines.empty());
  std::string joined = lines[0];
  for (size_t i = 1; i < lines.size(); ++i) joined += separator + lines[i];
  FUZZ_CHECK(joined == text);
  if (!separator.empty())
    for (const std::string& line : lines) FUZZ_CHECK(line.find(separator) == std::string::npos);

  for (const std::string& line : lines) {
    std::string rest = line;
    const char cut = separator.empty() ? '\t' : separator[0];
    const std::string token = TakeToken(rest, cut);
    FUZZ_CHECK(token.find(cut) == std::string::npos);
    FUZZ_CHECK(token.size() == line.size() ? rest.empty() : token + cut + rest == line);

    const DWORD value = IpTextToDWord(token);
    DWORD plain;
    if (PlainAddress(token, plain)) FUZZ_CHECK(value == plain);
    (void)IpTextToDWord(rest);
    (void)StripTrailingBackslash(line);
    // A route line: destination and mask at every comma.
    for (const std::string& field : SplitText(line, ",")) (void)IpTextToDWord(field);
  }
  return 0;
}
