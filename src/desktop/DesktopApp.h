#pragma once
// The window mode: opens the game window and runs the main loop until the player quits (or
// the --frames count is reached).
#include "desktop/DesktopOptions.h"
#include "frontend/FrontendServices.h"

namespace hl {

// Returns the process exit code: 0 on a normal quit, 1 when there is no display, no GL
// context, no usable font or the screenshot could not be written. Diagnostics go to stderr,
// one line each.
int runDesktop(const DesktopOptions& options);

// The desktop's service clients: SDL's browser, remote values over libcurl, reminders shown
// through libnotify and the push client. `settings` and `log` must outlive them.
PlatformClients desktopClients(const Settings& settings, Log& log);

}  // namespace hl
