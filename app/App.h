#pragma once
// The composition root: opens the window (or runs headless), sets up the
// engine's services from the command line, and runs the frame loop.

#include "app/AppOptions.h"

namespace app {

// Runs the game; returns the process exit status.
int RunApp(const AppOptions& options);

}  // namespace app
