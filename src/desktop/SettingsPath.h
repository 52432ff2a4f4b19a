#pragma once
// Where the desktop build's settings file lives: "settings.json" beside the executable (a
// build tree), else "<prefix>/share/hueland/settings.json" relative to it (an install).
#include <string>

namespace hl {

std::string desktopSettingsPath();

}  // namespace hl
