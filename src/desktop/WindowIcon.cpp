/*
 * Finds the icon file for this binary, decodes it into RGBA bytes in memory and hands those to SDL
 * as the window's icon. The path lookup feeds the reader, whose buffer then backs a temporary SDL
 * surface. A failed step ends the chain with false.
 */
#include "desktop/WindowIcon.h"

#include <SDL.h>
#include <png.h>

#include <filesystem>

#include "desktop/SettingsPath.h"

namespace hl {

std::string windowIconPath(const std::string& binaryDir) {
    // The icon in the build tree wins when both places hold one. The error code overload keeps a
    // failed file check from throwing, so it just counts as no match.
    const std::filesystem::path dir(binaryDir);
    std::error_code ec;
    for (const auto& candidate : {dir / "icons" / "64x64" / "hueland.png",
                                  dir / ".." / "share" / "icons" / "hicolor" / "64x64" / "apps" / "hueland.png"})
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    return "";
}

bool readIcon(const std::string& path, IconImage& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read the icon " + path + ": " + image.message;
        return false;
    }
    // An icon is small; a huge one is not ours and would only cost memory.
    if (image.width == 0 || image.height == 0 || image.width > 512 || image.height > 512) {
        error = "the icon " + path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                ", not an icon's size";
        // A successful begin leaves decoder state allocated, so leaving before the finish call has
        // to release it.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = "cannot read the icon " + path + ": " + image.message;
        png_image_free(&image);
        out = {};
        return false;
    }
    return true;
}

bool setWindowIcon(SDL_Window* window, std::string& error) {
    const std::string base = desktopBinaryDir();
    // No base folder or no icon found returns false with `error` untouched, so callers can tell
    // absence from damage.
    if (base.empty()) return false;
    const std::string path = windowIconPath(base);
    IconImage icon;
    if (path.empty() || !readIcon(path, icon, error)) return false;
    // The surface borrows the pixels, so `icon` must outlive it. Rows are packed: 64 pixels wide
    // gives a pitch of 256 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot use the icon: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace hl
