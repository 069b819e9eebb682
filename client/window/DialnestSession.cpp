/*
 * Gives the connection globals their one definition; the three attempt texts start empty.
 */
#include "window/DialnestSession.h"

#include "base/BuildSettings.h"

const std::string EntryName = "Dialnest";
std::string ServerAddress;
std::string AccountName;
std::string AccountPassword;
TNetInfo ActiveNetInfo;
const std::string CipherKey = DialnestCipherKey;
