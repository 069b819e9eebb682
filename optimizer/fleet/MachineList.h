// The machines a command runs on: one name typed after /computer, or a
// list file given to /computers.
#pragma once

#include <string>
#include <vector>

struct MachineList {
  std::vector<std::string> machines;  // in file order, each once
  std::string error;                  // empty when the list is good
};

// The name of one machine as typed, with or without its leading "\\":
// false when it cannot name a machine (empty, or holding blanks or any of
// \ / : * ? " < > |, which neither a machine name nor a file name has).
// The name comes back without the backslashes.
bool MachineNameFrom(const std::string& typed, std::string& name);

// Whether two names are one machine's: ASCII letters compared without
// regard to case, a double-byte character byte for byte.
bool SameMachineName(const std::string& a, const std::string& b);

// A list file's bytes (code page 936): one machine a line, "#" starting a
// comment, blank lines ignored, blanks around a name dropped, a name that
// came before (letter case aside) left out. A line that names no machine
// makes the list bad; so does a list without a machine.
MachineList ParseMachineList(const std::string& text);
