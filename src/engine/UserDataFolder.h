#pragma once
// Where the game keeps its files for this user.
#include <string>
#include <string_view>

namespace hl {

// $XDG_DATA_HOME/<appName>, or $HOME/.local/share/<appName> when XDG_DATA_HOME is unset,
// empty or not an absolute path. Returns "" when HOME is unset or empty too; callers then keep
// their data in memory for this run. Only reads the environment: the folder may not exist yet.
std::string userDataFolder(std::string_view appName);

}  // namespace hl
