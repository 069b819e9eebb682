// The command line's work on one machine, and on several.
#pragma once

#include "cli/CommandLine.h"
#include "fleet/FleetRun.h"

#include <string>

// Export, import or profile on machine ("" for this one), writing through
// context; what it came to.
MachineOutcome RunOnMachine(const CommandLineRequest& request, CommandLineContext& context,
                            const std::string& machine);

// The request on /computer's machine, or on each machine of /computers'
// list, each on a thread of its own within its time limit. A list run
// writes one block per machine in list order and then the summary; the
// exit code is the highest of the machines'.
int RunOnComputers(const CommandLineRequest& request, CommandLineContext& context);
