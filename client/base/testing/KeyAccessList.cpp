/*
 * Copies the access list of one real registry key into plain structs that a test can compare. The
 * key is opened with READ_CONTROL alone, its descriptor fetched into a local buffer, and the
 * entries walked in stored order, each SID turned into text. The key can be closed before parsing
 * because the buffer is a copy. List stays untouched until the descriptor has been fetched and
 * decoded.
 */
#include "base/testing/KeyAccessList.h"

#include <sddl.h>

LONG ReadKeyAccessList(HKEY Root, const char* Path, TKeyAccessList& List) {
  HKEY Key = nullptr;
  LONG Answer = RegOpenKeyExA(Root, Path, 0, READ_CONTROL, &Key);
  if (Answer != ERROR_SUCCESS) return Answer;
  DWORD Size = 0;
  // With no buffer this call only yields the size; the second call's answer is the one that
  // counts.
  RegGetKeySecurity(Key, DACL_SECURITY_INFORMATION, nullptr, &Size);
  std::vector<BYTE> Descriptor(Size ? Size : 1);
  Answer = RegGetKeySecurity(Key, DACL_SECURITY_INFORMATION, Descriptor.data(), &Size);
  RegCloseKey(Key);
  if (Answer != ERROR_SUCCESS) return Answer;

  SECURITY_DESCRIPTOR_CONTROL Control = 0;
  DWORD Revision = 0;
  BOOL Present = FALSE, Defaulted = FALSE;
  PACL Acl = nullptr;
  if (!GetSecurityDescriptorControl(Descriptor.data(), &Control, &Revision) ||
      !GetSecurityDescriptorDacl(Descriptor.data(), &Present, &Acl, &Defaulted))
    return static_cast<LONG>(GetLastError());
  List = TKeyAccessList();
  List.Protected = (Control & SE_DACL_PROTECTED) != 0;
  // No list at all lets everyone in.
  if (!Present || !Acl) {
    List.Entries.push_back({"S-1-1-0", true, 0, GENERIC_ALL});
    return ERROR_SUCCESS;
  }
  for (DWORD Index = 0; Index < Acl->AceCount; ++Index) {
    void* Ace = nullptr;
    if (!GetAce(Acl, Index, &Ace)) return static_cast<LONG>(GetLastError());
    const auto* Header = static_cast<const ACE_HEADER*>(Ace);
    // Allowed and denied entries share their layout: header, mask, SID.
    const auto* Entry = static_cast<const ACCESS_ALLOWED_ACE*>(Ace);
    char* SidText = nullptr;
    if (!ConvertSidToStringSidA(const_cast<DWORD*>(&Entry->SidStart), &SidText))
      return static_cast<LONG>(GetLastError());
    List.Entries.push_back(
        {SidText, Header->AceType == ACCESS_ALLOWED_ACE_TYPE, Header->AceFlags, Entry->Mask});
    // The conversion allocates SidText with LocalAlloc; the entry already holds its own copy.
    LocalFree(SidText);
  }
  return ERROR_SUCCESS;
}
