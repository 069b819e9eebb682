// Who may open Dialnest's settings key: reads its access list with
// RegGetKeySecurity, prints it, and ends with 1 when Users, Authenticated
// Users, Interactive or Everyone are granted anything, 2 when the list
// cannot be read, 0 otherwise.
#include <cstdio>
#include <string>

#include "base/testing/KeyAccessList.h"

int main() {
  TKeyAccessList List;
  LONG Answer = ReadKeyAccessList(HKEY_LOCAL_MACHINE, "SOFTWARE\\Mirvok\\Dialnest", List);
  if (Answer != ERROR_SUCCESS) {
    std::printf("the access list cannot be read: %ld\n", static_cast<long>(Answer));
    return 2;
  }
  const char* const Others[] = {"S-1-5-32-545", "S-1-5-11", "S-1-5-4", "S-1-1-0"};
  int Granted = 0;
  for (const TKeyAccessEntry& Entry : List.Entries) {
    std::printf("%s %s flags=0x%02X mask=0x%08lX\n", Entry.Allowed ? "allow" : "deny", Entry.Sid.c_str(),
                Entry.Flags, static_cast<unsigned long>(Entry.Mask));
    for (const char* Other : Others)
      if (Entry.Allowed && Entry.Mask != 0 && Entry.Sid == Other) ++Granted;
  }
  std::printf("protected=%d\n", List.Protected ? 1 : 0);
  return Granted ? 1 : 0;
}
