// The simulated Remote Access Service's settings, read from
// HKEY_CURRENT_USER\Software\DialnestSim (see README.md), and its phone book
// under the PhoneBook subkey of the same key.
#pragma once

#include "dialup/RasTypes.h"

#include <initializer_list>
#include <string>
#include <vector>

struct TSimConfig {
  std::vector<std::string> Servers;  // empty: the defaults
  DWORD StepDelay = 30;
  DWORD DropAfter = 0;
  DWORD HangUpDelay = 200;
  DWORD OtherConnections = 0;
  DWORD DialError = 0;
  DWORD NotifyError = 0;
  DWORD NotifyErrorState = RASCS_Authenticate;
  DWORD SetEntryError = 0;
  DWORD XmitBytesPerSecond = 1024;
  DWORD RecvBytesPerSecond = 4096;
  DWORD LinkSpeed = 10000000;

  // Whether the simulated network answers at this address.
  bool KnowsServer(const std::string& Address) const;
};

TSimConfig ReadSimConfig();

// Only the named settings, for the calls a connected program makes every
// few hundred milliseconds (the line watch, the traffic): each registry read
// is a round trip to the wineserver, and reading them all would make the
// simulated service cost the program far more than a real one does. Each
// target keeps its value when the setting is missing.
struct TSimDword {
  const char* Name;
  DWORD* Value;
};
void ReadSimDwords(std::initializer_list<TSimDword> Settings);

// The password of a configured account, if there is such an account.
bool ReadSimAccount(const std::string& UserName, std::string& Password);

// Adds a line to the journal value, when the value exists: tests create it
// to see the order of dials, hang-ups and entry deletions.
void AppendSimJournal(const std::string& Line);

// Phone book entries. The record is kept whole.
bool ReadSimEntry(const std::string& Name, TRasEntry& Entry);
LONG WriteSimEntry(const std::string& Name, const TRasEntry& Entry);
bool DeleteSimEntry(const std::string& Name);
