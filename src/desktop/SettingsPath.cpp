/*
 * Asks SDL for the executable's folder and derives the settings path from it, or uses a bare
 * relative name when SDL gives none.
 */
#include "desktop/SettingsPath.h"

#include <SDL.h>

#include <filesystem>

namespace hl {

std::string desktopBinaryDir() {
    char* base = SDL_GetBasePath();
    if (!base) return "";
    std::string dir(base);
    SDL_free(base);
    return dir;
}

std::string desktopSettingsPath() {
    const std::string base = desktopBinaryDir();
    if (base.empty()) return "settings.json";
    const std::filesystem::path dir(base);
    const auto beside = dir / "settings.json";
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside.string();
    // Returned without a check that it exists: /opt/x/bin/ gives
    // /opt/x/share/hueland/settings.json.
    return (dir / ".." / "share" / "hueland" / "settings.json").lexically_normal().string();
}

}  // namespace hl
