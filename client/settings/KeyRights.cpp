/*
 * Walks the raw bytes of a self-relative security descriptor and decides whether the key's access
 * list stays or is replaced. The descriptor's header is judged first, then the entries in order,
 * and the first allow entry that gives an ordinary user one of the read rights ends the walk.
 * Numbers are copied out through Get, and a field that does not fit makes the answer Replace.
 */
#include "settings/KeyRights.h"

#include <cstring>

namespace {

// Control bits and offsets of a self-relative security descriptor.
const WORD DaclPresent = 0x0004;
const WORD DaclProtected = 0x1000;
const WORD SelfRelative = 0x8000;
const size_t DescriptorHeaderSize = 20;
const size_t DaclOffsetAt = 16;
const size_t AclHeaderSize = 8;
const BYTE AccessAllowedAceType = 0;
const BYTE InheritOnlyAce = 0x08;
// An allowed entry: header (type, flags, size), mask, then the SID.
const size_t AceSidAt = 8;

const DWORD ReadRights = 0x0001 /* KEY_QUERY_VALUE */ | 0x00040000 /* WRITE_DAC */ |
                         0x00080000 /* WRITE_OWNER */ | 0x10000000 /* GENERIC_ALL */ |
                         0x80000000 /* GENERIC_READ */;

// Users (S-1-5-32-545), Authenticated Users (S-1-5-11), Interactive
// (S-1-5-4) and Everyone (S-1-1-0), as SID bytes: revision, count of
// sub-authorities, authority (48 bits, big-endian), sub-authorities.
const BYTE Users[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x21, 2, 0, 0};
const BYTE AuthenticatedUsers[] = {1, 1, 0, 0, 0, 0, 0, 5, 11, 0, 0, 0};
const BYTE Interactive[] = {1, 1, 0, 0, 0, 0, 0, 5, 4, 0, 0, 0};
const BYTE Everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};

struct TSidBytes {
  const BYTE* Data;
  size_t Size;
};
// The SIDs differ in length, 16 bytes for Users and 12 for the others, so each goes with its own
// size. Sub-authorities are little-endian: 0x21, 2 in Users is 0x0221, which is 545.
const TSidBytes OrdinaryUsers[] = {
    {Users, sizeof Users},
    {AuthenticatedUsers, sizeof AuthenticatedUsers},
    {Interactive, sizeof Interactive},
    {Everyone, sizeof Everyone},
};

// Uses memcpy because a field need not be aligned for its type. Testing At first keeps Size - At
// from wrapping.
template <class T>
bool Get(const BYTE* Data, size_t Size, size_t At, T& Value) {
  if (At > Size || Size - At < sizeof Value) return false;
  std::memcpy(&Value, Data + At, sizeof Value);
  return true;
}

// The revision and the count of sub-authorities are compared too, so a longer SID that continues
// one of these does not match.
bool IsOrdinaryUser(const BYTE* Sid, size_t Room) {
  for (const TSidBytes& Other : OrdinaryUsers)
    if (Room >= Other.Size && std::memcmp(Sid, Other.Data, Other.Size) == 0) return true;
  return false;
}

}  // namespace

TKeyRightsAction KeyRightsAction(const BYTE* Descriptor, size_t Size) {
  WORD Control = 0;
  DWORD Dacl = 0;
  if (!Descriptor || Size < DescriptorHeaderSize || !Get(Descriptor, Size, 2, Control) ||
      !(Control & SelfRelative) || !Get(Descriptor, Size, DaclOffsetAt, Dacl))
    return TKeyRightsAction::Replace;
  if (!(Control & DaclPresent) || Dacl == 0) return TKeyRightsAction::ReplaceAndReport;
  if (!(Control & DaclProtected)) return TKeyRightsAction::Replace;

  WORD AclSize = 0, Count = 0;
  if (!Get(Descriptor, Size, Dacl + 2, AclSize) || !Get(Descriptor, Size, Dacl + 4, Count) ||
      AclSize < AclHeaderSize || Size - Dacl < AclSize)
    return TKeyRightsAction::Replace;
  const BYTE* Acl = Descriptor + Dacl;
  size_t At = AclHeaderSize;
  for (WORD Index = 0; Index < Count; ++Index) {
    BYTE Type = 0, Flags = 0;
    WORD AceSize = 0;
    DWORD Mask = 0;
    if (!Get(Acl, AclSize, At, Type) || !Get(Acl, AclSize, At + 1, Flags) || !Get(Acl, AclSize, At + 2, AceSize) ||
        AceSize < 4 || AclSize - At < AceSize)
      return TKeyRightsAction::Replace;
    if (Type == AccessAllowedAceType && !(Flags & InheritOnlyAce)) {
      if (AceSize < AceSidAt || !Get(Acl, AclSize, At + 4, Mask)) return TKeyRightsAction::Replace;
      // KEY_READ (0x20019) is caught by its bit 0x0001; KEY_SET_VALUE (0x0002) shares no bit with
      // ReadRights, so the entry is passed over.
      if ((Mask & ReadRights) && IsOrdinaryUser(Acl + At + AceSidAt, AceSize - AceSidAt))
        return TKeyRightsAction::ReplaceAndReport;
    }
    At += AceSize;
  }
  // A protected list with no entries also ends here: it grants nobody access.
  return TKeyRightsAction::Keep;
}
