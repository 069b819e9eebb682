// When the settings key gets the client's own access list. The key holds a
// password that every copy of the program can decipher, so ordinary users
// must not read it; an administrator's own protected list that already keeps
// them out is left as it is.
#pragma once

#include <cstddef>

#include "common/WinTypes.h"

enum class TKeyRightsAction {
  Keep,              // a protected list that lets no ordinary user read
  Replace,           // the rights inherited from the parent key, or a list that cannot be read
  ReplaceAndReport,  // a list of the key's own that lets ordinary users read: the user is told
};

// From the key's security descriptor as RegGetKeySecurity gives it
// (self-relative, asked for its access list). Ordinary users are Users,
// Authenticated Users, Interactive and Everyone; an entry lets them read
// when it allows reading values, or the generic read or all rights, or
// changing the list or the owner (with which they could grant themselves
// read). An entry that applies only to subkeys does not count; deny entries
// are not weighed against allow entries. A missing list (everyone may do
// everything) is reported like a list that lets them read.
TKeyRightsAction KeyRightsAction(const BYTE* Descriptor, size_t Size);
