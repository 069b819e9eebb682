// The running Windows version as the optimization wizard needs it: the
// system marker the version query gives.
#pragma once

#include <string>

#include "common/VersionQuery.h"

// The marker of a minor version number: 0 "@", 1 "#", 2 "$", any other "".
// The major version is not looked at.
std::string SystemMarkerFromMinorVersion(DWORD dwMinorVersion);

// The marker of the running system. A system that answers neither form of
// the query gets the empty marker, which every question applies to.
std::string QuerySystemMarker(IVersionQuery& version);
