// The helpers live in common/testing, shared with the other program's tests;
// this name is kept for the sources that still include it.
#pragma once

#include "common/testing/DialogDriver.h"
