// Whether the address field holds an IP address or a name to resolve.
#pragma once

#include <string>

// True when Text contains four "."-separated groups of one to three digits
// and its first run of non-digit characters is a single ".". The values of
// the groups are not checked, and nothing after the address is looked at:
// "10.0.0.1 " and "300.1.2.3" count, " 10.0.0.1" and "" do not.
bool IsIPAddress(const std::string& Text);
