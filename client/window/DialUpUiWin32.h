// The dial-up component's hold on the user-interface thread in the program.
#pragma once

#include <memory>

#include "dialup/DialUpUi.h"

// A message-only window of the calling thread: a posted message carries the
// wake-up, a window timer the line watch. The component's waits run the
// application's message pump, and a failure that leaves a tick goes to the
// application's failure report, as from any other handler.
std::unique_ptr<IDialUpUi> CreateApplicationDialUpUi();
