#pragma once
// The window mode: opens the game window and runs the main loop until the player quits (or
// the --frames count is reached).
#include "desktop/DesktopOptions.h"

namespace hl {

// Returns the process exit code: 0 on a normal quit, 1 when there is no display, no GL
// context, no usable font or the screenshot could not be written. Diagnostics go to stderr,
// one line each.
int runDesktop(const DesktopOptions& options);

}  // namespace hl
