// The connection values of one run of the client: the entry it dials, the
// texts of the current connect attempt, the route-session record, and the
// key the remembered password is enciphered with.
#pragma once

#include <string>

#include "net/IPFunctions.h"

// The phone-book entry the client creates and dials: "Dialnest".
extern const std::string EntryName;
// The texts of the current connect attempt.
extern std::string ServerAddress;
extern std::string AccountName;
extern std::string AccountPassword;
// The one route-session record of the run.
extern TNetInfo ActiveNetInfo;
// The key of the stored password; a setting of the build.
extern const std::string CipherKey;
