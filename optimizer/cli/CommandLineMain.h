// Kelvane started with arguments (Windows builds only): the command line
// runs against the system's service control manager, writes to the console
// of the program that started it, and ends with an exit code.
#pragma once

// True when the command line the program got carries any argument.
bool HasCommandLineArguments(const char* lpCmdLine);

// Runs the arguments of lpCmdLine and ends the process with its exit code.
[[noreturn]] void RunKelvaneCommandLine(const char* lpCmdLine);
