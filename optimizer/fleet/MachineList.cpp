#include "fleet/MachineList.h"

#include <cstring>
#include <set>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The name with its ASCII letters lowered, for finding repeats; the second
// byte of a double-byte character is left alone (it may be a letter's).
std::string Key(const std::string& name) {
  std::string key = name;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (IsLeadByte(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      key[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

// Every single-byte character allowed; a double-byte character's second
// byte (which may be 0x5C, the backslash) is not looked at.
bool HasOnlyNameCharacters(const std::string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(c)) {
      if (++i == name.size()) return false;
      continue;
    }
    if (c <= ' ' || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

bool MachineNameFrom(const std::string& typed, std::string& name) {
  std::string bare = typed.compare(0, 2, "\\\\") == 0 ? typed.substr(2) : typed;
  if (bare.empty() || !HasOnlyNameCharacters(bare)) return false;
  name = bare;
  return true;
}

bool SameMachineName(const std::string& a, const std::string& b) { return Key(a) == Key(b); }

MachineList ParseMachineList(const std::string& text) {
  MachineList list;
  std::set<std::string> keys;
  // Notepad's "UTF-8" puts a byte-order mark in front of the first name.
  std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (int lineNumber = 1; at <= text.size(); ++lineNumber) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    line = Trimmed(line);
    if (line.empty()) continue;
    std::string name;
    if (!MachineNameFrom(line, name)) {
      list.machines.clear();
      list.error = "计算机列表第 " + std::to_string(lineNumber) + " 行不是计算机名: " + line;
      return list;
    }
    if (keys.insert(Key(name)).second) list.machines.push_back(name);
  }
  if (list.machines.empty()) list.error = "计算机列表中没有计算机名";
  return list;
}
