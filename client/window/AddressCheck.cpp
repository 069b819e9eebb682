#include "window/AddressCheck.h"

#include <regex>

bool IsIPAddress(const std::string& Text) {
  static const std::regex Address(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
  static const std::regex NonDigits(R"(\D+)");
  bool HasAddress = std::regex_search(Text, Address);
  // The first run of non-digits starts at the first non-digit, and whether it
  // is exactly "." shows in the character after that one, so the search is
  // given no more of the text. The library's matcher takes one stack frame
  // per character of a run: a long pasted text would overflow the stack.
  size_t First = Text.find_first_not_of("0123456789");
  std::string Head = First == std::string::npos ? Text : Text.substr(0, First + 2);
  std::smatch Run;
  if (!std::regex_search(Head, Run, NonDigits)) return false;
  return Run.str() == "." && HasAddress;
}
