// Dotted address text to the routing table's 32-bit address form.
#pragma once

#include <string>

#include "common/WinTypes.h"

// The text before the first Separator; Text loses that token and the
// separator. Without a separator the whole text is the token and Text
// becomes empty.
std::string TakeToken(std::string& Text, char Separator);

// Four "."-separated decimal numbers: each shifts in from the top, so the
// first number ends in bits 0-7 and the fourth in bits 24-31. A part that is
// not a number resets the value accumulated so far; later parts still shift
// in. Text after a fourth "." is ignored. Never throws.
DWORD IpTextToDWord(const std::string& Text);
