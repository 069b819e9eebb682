// Security descriptors as both programs meet them: the protected one they
// give what only SYSTEM and the Administrators group may change (Dialnest's
// settings key, Kelvane's change journal), and a reader of the self-relative
// form that GetFileSecurityA and RegGetKeySecurity hand back, so that who
// may do what to an object is decided by plain code that the host build
// tests too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/WinTypes.h"

// The two well-known groups the protected descriptor lets in.
constexpr char kSystemSid[] = "S-1-5-18";
constexpr char kAdministratorsSid[] = "S-1-5-32-544";

// Entry types and flags of an access list, as the system numbers them.
constexpr BYTE kAccessAllowedEntry = 0;
constexpr BYTE kAccessDeniedEntry = 1;
constexpr BYTE kObjectInheritEntry = 0x01;
constexpr BYTE kContainerInheritEntry = 0x02;
constexpr BYTE kInheritOnlyEntry = 0x08;
constexpr BYTE kInheritedEntry = 0x10;

struct SecurityEntry {
  BYTE type = kAccessAllowedEntry;
  BYTE flags = 0;
  DWORD mask = 0;
  std::string sid;  // text form, such as "S-1-5-32-544"
};

struct SecurityDescriptorInfo {
  std::string owner;  // empty when the descriptor names none
  bool daclPresent = false;  // false (or a null list): everyone may do everything
  bool daclProtected = false;  // nothing inherited reaches the list
  std::vector<SecurityEntry> entries;
};

// The text form of a SID of size bytes; empty when the bytes are no SID.
std::string SidText(const BYTE* sid, std::size_t size);

// Reads a self-relative security descriptor: its owner and access list.
// False when the bytes are not one (too short, offsets or sizes outside
// them, an unknown revision).
bool ReadSecurityDescriptor(const BYTE* data, std::size_t size, SecurityDescriptorInfo& info);

#ifdef _WIN32
// A self-relative descriptor with an access list that gives SYSTEM and the
// Administrators group AccessMask and nobody else anything, protected from
// inherited entries; AceFlags are the entries' inheritance flags. With
// OwnedByAdministrators the Administrators group is its owner too (the
// caller must be a member); otherwise it names no owner. ERROR_SUCCESS, or
// the system's code when it cannot be built.
LONG BuildProtectedSecurity(DWORD AccessMask, BYTE AceFlags, bool OwnedByAdministrators,
                            std::vector<BYTE>& Descriptor);
#endif
