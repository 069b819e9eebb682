/*
 * Turns the raw bytes of a self-relative security descriptor into an owner, a protection flag and
 * a list of access entries, and on Windows builds such a descriptor for SYSTEM and Administrators.
 * ReadSecurityDescriptor checks the header and follows its offsets, ReadAccessList walks the
 * entries, and SidText gives the text of the owner and of entry SIDs. Sizes and offsets are
 * checked before the bytes behind them are read, and malformed input ends in false or an empty
 * string. The building half does not use the reader: it goes through the Windows security calls
 * and returns an error code.
 */
#include "common/SecurityDescriptor.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace {

// The fixed part of a self-relative descriptor: revision, padding, control,
// then the offsets of owner, group, system list and access list.
constexpr std::size_t kDescriptorHeaderSize = 20;
constexpr std::size_t kListHeaderSize = 8;
constexpr std::size_t kEntryHeaderSize = 4;
constexpr WORD kDaclPresentControl = 0x0004;
constexpr WORD kDaclProtectedControl = 0x1000;
constexpr WORD kSelfRelativeControl = 0x8000;
// A SID holds at most 15 sub-authorities.
constexpr std::size_t kMaxSubAuthorities = 15;

// Joins the bytes low one first, so alignment does not matter: 04 80 gives 0x8004. The caller must
// have checked that the bytes exist.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Entry types whose body is an access mask and a SID.
bool HasMaskAndSid(BYTE type) { return type <= 3; }

// Entries are appended as they are read, so after false the info may hold those before the bad
// one.
bool ReadAccessList(const BYTE* list, std::size_t available, SecurityDescriptorInfo& info) {
  if (available < kListHeaderSize) return false;
  const BYTE revision = list[0];
  if (revision != 2 && revision != 4) return false;
  const std::size_t listSize = ReadWord(list + 2);
  const std::size_t count = ReadWord(list + 4);
  if (listSize < kListHeaderSize || listSize > available) return false;
  std::size_t at = kListHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    if (listSize - at < kEntryHeaderSize) return false;
    const BYTE* entry = list + at;
    const std::size_t entrySize = ReadWord(entry + 2);
    // This keeps "at" within listSize, so the unsigned subtractions cannot wrap, and makes each
    // step move forward.
    if (entrySize < kEntryHeaderSize || entrySize > listSize - at) return false;
    SecurityEntry read;
    read.type = entry[0];
    read.flags = entry[1];
    if (entrySize >= 8) read.mask = ReadDword(entry + 4);
    if (HasMaskAndSid(read.type)) {
      // The SID starts after 4 header bytes and 4 mask bytes; an entry of 8 bytes or fewer has
      // none, which refuses the whole list.
      read.sid = entrySize > 8 ? SidText(entry + 8, entrySize - 8) : std::string();
      if (read.sid.empty()) return false;
    }
    info.entries.push_back(read);
    at += entrySize;
  }
  return true;
}

}  // namespace

// The size may run past the SID, since callers pass all that remains. Sixteen bytes with count 2,
// authority 5 and sub-authorities 32 and 544 give "S-1-5-32-544".
std::string SidText(const BYTE* sid, std::size_t size) {
  if (size < 8 || sid[0] != 1) return std::string();
  const std::size_t count = sid[1];
  if (count > kMaxSubAuthorities || size < 8 + 4 * count) return std::string();
  std::uint64_t authority = 0;
  // The authority is stored high byte first, unlike the sub-authorities, which ReadDword takes low
  // byte first.
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | sid[i];
  std::string text = "S-1-";
  if (authority >> 32) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%012llX", static_cast<unsigned long long>(authority));
    text += hex;
  } else {
    text += std::to_string(authority);
  }
  for (std::size_t i = 0; i < count; ++i) text += "-" + std::to_string(ReadDword(sid + 8 + 4 * i));
  return text;
}

bool ReadSecurityDescriptor(const BYTE* data, std::size_t size, SecurityDescriptorInfo& info) {
  info = SecurityDescriptorInfo();
  if (size < kDescriptorHeaderSize || data[0] != 1) return false;
  const WORD control = ReadWord(data + 2);
  if (!(control & kSelfRelativeControl)) return false;
  const std::size_t ownerAt = ReadDword(data + 4);
  // Offset 0 means no owner: the text stays empty and reading goes on.
  if (ownerAt != 0) {
    if (ownerAt < kDescriptorHeaderSize || ownerAt >= size) return false;
    info.owner = SidText(data + ownerAt, size - ownerAt);
    if (info.owner.empty()) return false;
  }
  const std::size_t listAt = ReadDword(data + 16);
  info.daclProtected = (control & kDaclProtectedControl) != 0;
  // A present list at offset 0 is the null list, which lets everyone in.
  if (!(control & kDaclPresentControl) || listAt == 0) return true;
  if (listAt < kDescriptorHeaderSize || listAt >= size) return false;
  info.daclPresent = true;
  return ReadAccessList(data + listAt, size - listAt, info);
}

#ifdef _WIN32

namespace {

// A well-known group of the NT authority: SYSTEM (S-1-5-18), or a group
// of the built-in domain such as Administrators (S-1-5-32-544).
class TNtSid {
public:
  // Count says how many of the two values belong to the SID. On failure Get returns null, which
  // the caller has to check.
  TNtSid(DWORD First, DWORD Second, BYTE Count) {
    SID_IDENTIFIER_AUTHORITY NtAuthority = {SECURITY_NT_AUTHORITY};
    if (!AllocateAndInitializeSid(&NtAuthority, Count, First, Second, 0, 0, 0, 0, 0, 0, &FSid))
      FSid = nullptr;
  }
  ~TNtSid() {
    if (FSid) FreeSid(FSid);
  }
  // A copy would free the same SID twice.
  TNtSid(const TNtSid&) = delete;
  TNtSid& operator=(const TNtSid&) = delete;
  PSID Get() const { return FSid; }

private:
  PSID FSid = nullptr;
};

}  // namespace

LONG BuildProtectedSecurity(DWORD AccessMask, BYTE AceFlags, bool OwnedByAdministrators,
                            std::vector<BYTE>& Descriptor) {
  TNtSid System(SECURITY_LOCAL_SYSTEM_RID, 0, 1);
  TNtSid Administrators(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2);
  if (!System.Get() || !Administrators.Get()) return static_cast<LONG>(GetLastError());
  // An allowed entry is its record less the SidStart field, plus its SID.
  DWORD AclSize = sizeof(ACL);
  // SidStart is already the first DWORD of the SID, hence the subtraction. With SIDs of 12 and 16
  // bytes the list takes 8 + 20 + 24 = 52 bytes.
  for (PSID Sid : {System.Get(), Administrators.Get()})
    AclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(Sid);
  std::vector<BYTE> AclBytes(AclSize);
  PACL Acl = reinterpret_cast<PACL>(AclBytes.data());
  SECURITY_DESCRIPTOR Absolute;
  // The order matters: the list is set up before entries go in, and the chain stops at the first
  // failure. Absolute only points to the list and the SIDs, so they must outlive the conversion
  // below.
  if (!InitializeAcl(Acl, AclSize, ACL_REVISION) ||
      !AddAccessAllowedAceEx(Acl, ACL_REVISION, AceFlags, AccessMask, System.Get()) ||
      !AddAccessAllowedAceEx(Acl, ACL_REVISION, AceFlags, AccessMask, Administrators.Get()) ||
      !InitializeSecurityDescriptor(&Absolute, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&Absolute, TRUE, Acl, FALSE) ||
      !SetSecurityDescriptorControl(&Absolute, SE_DACL_PROTECTED, SE_DACL_PROTECTED) ||
      (OwnedByAdministrators && !SetSecurityDescriptorOwner(&Absolute, Administrators.Get(), FALSE)))
    return static_cast<LONG>(GetLastError());
  DWORD Size = 0;
  // Without a buffer this call only reports the size needed; the second one copies everything into
  // one block.
  MakeSelfRelativeSD(&Absolute, nullptr, &Size);
  Descriptor.assign(Size, 0);
  if (Size == 0 || !MakeSelfRelativeSD(&Absolute, Descriptor.data(), &Size))
    return static_cast<LONG>(GetLastError());
  return ERROR_SUCCESS;
}

#endif
