/*
 * Holds the connection values that the rest of the client shares as globals, with the cipher key
 * compiled in from the build settings, and two text helpers.
 */
#include "net/DialnestSession.h"

#ifndef DIALNEST_CIPHER_KEY
#error "DIALNEST_CIPHER_KEY comes from the build settings"
#endif

const std::string EntryName = "Dialnest";
std::string ServerAddress;
std::string AccountName;
std::string AccountPassword;
TNetInfo ActiveNetInfo;
const std::string CipherKey = DIALNEST_CIPHER_KEY;

std::string StripTrailingBackslash(const std::string& Text) {
  if (!Text.empty() && Text.back() == '\\') return Text.substr(0, Text.size() - 1);
  return Text;
}

std::vector<std::string> SplitText(const std::string& Text, const std::string& Separator) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  // An empty separator would match at Start without advancing, so the text stays one part.
  if (!Separator.empty()) {
    for (size_t At; (At = Text.find(Separator, Start)) != std::string::npos;
         Start = At + Separator.size())
      Parts.push_back(Text.substr(Start, At - Start));
  }
  Parts.push_back(Text.substr(Start));
  return Parts;
}
