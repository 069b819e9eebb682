// Self-relative security descriptors made from SID texts, as GetFileSecurityA
// would hand them back, for tests of what reads them.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "common/SecurityDescriptor.h"

// The bytes of a SID given as text ("S-1-5-32-544").
inline std::vector<BYTE> SidBytes(const std::string& text) {
  std::vector<unsigned long long> parts;
  // Starting at 2 skips "S-", so "S-1-5-32-544" gives the parts 1, 5, 32 and 544.
  for (std::size_t at = 2; at < text.size();) {
    const std::size_t dash = text.find('-', at);
    // Base 0 also reads an authority written in hex, such as 0x123456789ABC. For the last part
    // dash is npos, and substr stops at the end of the text.
    parts.push_back(std::strtoull(text.substr(at, dash - at).c_str(), nullptr, 0));
    at = dash == std::string::npos ? text.size() : dash + 1;
  }
  // The text needs at least a revision and an authority; what follows them is counted in the
  // second byte, 2 for "S-1-5-32-544".
  std::vector<BYTE> sid = {static_cast<BYTE>(parts[0]), static_cast<BYTE>(parts.size() - 2)};
  // The authority is six bytes, highest first, while the numbers after it are four bytes, lowest
  // first: 544 becomes 20 02 00 00.
  for (int shift = 40; shift >= 0; shift -= 8) sid.push_back(static_cast<BYTE>(parts[1] >> shift));
  for (std::size_t i = 2; i < parts.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) sid.push_back(static_cast<BYTE>(parts[i] >> shift));
  return sid;
}

// Owner (none when empty) and access list; without a list when hasList is false.
inline std::vector<BYTE> DescriptorBytes(const std::string& owner,
                                         const std::vector<SecurityEntry>& entries,
                                         bool hasList = true, bool protectedList = true) {
  auto put16 = [](std::vector<BYTE>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<BYTE>(value);
    out[at + 1] = static_cast<BYTE>(value >> 8);
  };
  auto put32 = [&put16](std::vector<BYTE>& out, std::size_t at, std::size_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
  };
  // The fixed header; an owner or list offset left at 0 means there is none.
  std::vector<BYTE> out(20, 0);
  out[0] = 1;
  // Self-relative; 0x0004 below says a list is present, 0x1000 that it is protected.
  WORD control = 0x8000;
  if (!owner.empty()) {
    put32(out, 4, out.size());
    const std::vector<BYTE> sid = SidBytes(owner);
    out.insert(out.end(), sid.begin(), sid.end());
  }
  if (hasList) {
    control |= 0x0004;
    if (protectedList) control |= 0x1000;
    const std::size_t listAt = out.size();
    put32(out, 16, listAt);
    out.resize(listAt + 8, 0);
    out[listAt] = 2;
    for (const SecurityEntry& entry : entries) {
      const std::vector<BYTE> sid = SidBytes(entry.sid);
      const std::size_t at = out.size();
      out.resize(at + 8, 0);
      out[at] = entry.type;
      out[at + 1] = entry.flags;
      put16(out, at + 2, 8 + sid.size());
      put32(out, at + 4, entry.mask);
      out.insert(out.end(), sid.begin(), sid.end());
    }
    // Size and count go in last, once the entries have been appended.
    put16(out, listAt + 2, out.size() - listAt);
    put16(out, listAt + 4, entries.size());
  }
  put16(out, 2, control);
  return out;
}
