// Kelvane without a window: export, import and profiles run from a command
// line, for scripts that keep many machines to one baseline. Messages and
// the report go to the console the program was started from; nothing is
// shown in a window, and the run ends with an exit code.
//
//   Kelvane.exe /export FILE
//   Kelvane.exe /import FILE [/report FILE] [/dry-run]
//   Kelvane.exe /profile N [/backup FILE] [/report FILE] [/dry-run]
//   Kelvane.exe /history
//   Kelvane.exe /undo [N] [/report FILE] [/dry-run]
//   Kelvane.exe /?
#pragma once

#include "journal/JournalFiles.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/StartTypeApply.h"
#include "service/ServiceControl.h"

#include <functional>
#include <string>
#include <vector>

enum CommandLineExitCode {
  kExitAllApplied = 0,
  kExitSomeFailed = 1,    // the report says which services
  kExitBadArguments = 2,  // also an unreadable or unwritable file, or an input naming no start type
  kExitNoServiceManager = 3,
};

enum class CommandLineMode { Window, Usage, BadArguments, Export, Import, Profile, History, Undo };

struct CommandLineRequest {
  CommandLineMode mode = CommandLineMode::Window;
  std::string file;      // /export, /import
  int profile = 0;       // /profile, 1-5
  int undo = 0;          // /undo, the change set; 0 for the newest
  std::string report;    // /report, empty for the console
  std::string backup;    // /backup, empty for none
  bool dryRun = false;   // /dry-run
  std::string error;     // what is wrong with bad arguments
};

// The arguments of a Windows command line (without the program's name),
// split as the C runtime splits them: blanks separate, double quotes group,
// backslashes escape a quote only.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Decides what the arguments ask for; no arguments ask for the window.
// Option names are matched without regard to letter case.
CommandLineRequest ParseCommandLine(const std::vector<std::string>& args);

// The usage text, in code page 936.
const char* CommandLineUsage();

// What a run needs from the system.
struct CommandLineContext {
  IServiceControl& system;
  // Where the change sets are kept.
  IJournalFiles& journal;
  // Writes one line of code page 936 text to the console.
  std::function<void(const std::string& line)> writeLine;
  // The system's text for an error code, for the report.
  std::function<std::string(int code)> errorText;
  const CKnowledgeSource& knowledge = ProgramKnowledge();
};

// Runs a request that is not for the window; the result is the exit code.
// /report naming the input or the backup is refused before anything is
// opened; the input is read through and checked before anything is opened
// for writing. Nothing thrown leaves it: the run then ends with one line,
// and code 1 when services were changed, else 2.
int RunCommandLine(const CommandLineRequest& request, CommandLineContext& context);

// One report line for one outcome: name, old start type, and the new one,
// "未改变", the skip with its line, or the failure's code and text.
std::string CommandLineReportLine(const StartTypeOutcome& outcome,
                                  const std::function<std::string(int code)>& errorText);
// The last line of a run: applied (in a dry run: to be set), unchanged,
// skipped by kind, and failed.
std::string CommandLineSummary(const StartTypeTally& tally, bool dryRun);
// 1 when a service failed, else 0.
int CommandLineExitCode(const StartTypeTally& tally);
