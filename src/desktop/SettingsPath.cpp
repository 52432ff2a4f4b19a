#include "desktop/SettingsPath.h"

#include <SDL.h>

#include <filesystem>

namespace hl {

std::string desktopSettingsPath() {
    char* base = SDL_GetBasePath();
    if (!base) return "settings.json";
    const std::filesystem::path dir(base);
    SDL_free(base);
    const auto beside = dir / "settings.json";
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside.string();
    return (dir / ".." / "share" / "hueland" / "settings.json").lexically_normal().string();
}

}  // namespace hl
