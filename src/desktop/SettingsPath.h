#pragma once
// Where the desktop build finds its own files: beside the executable (a build tree), else under
// "<prefix>/share/" relative to it (an install).
#include <string>

namespace hl {

// The executable's folder, or "" where SDL cannot tell.
std::string desktopBinaryDir();
// "settings.json" beside the executable, else "<prefix>/share/hueland/settings.json".
std::string desktopSettingsPath();

}  // namespace hl
