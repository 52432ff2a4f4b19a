#include "engine/UserDataFolder.h"

#include <cstdlib>
#include <filesystem>

namespace hl {

std::string userDataFolder(std::string_view appName) {
    // A set-but-empty XDG_DATA_HOME means "unset"; taken literally it would put the folder at
    // the root of the file system. Relative paths are invalid there too and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return (std::filesystem::path(xdg) / appName).string();

    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return (std::filesystem::path(home) / ".local" / "share" / appName).string();
}

}  // namespace hl
