#pragma once
// The window's own icon, for task bars and window switchers that do not look it up through
// the installed launcher entry (a game started from its build tree, a desktop without one):
// the 64 x 64 PNG the build renders from the scalable icon, found beside the binary (a build
// tree: icons/64x64/hueland.png) or in the install's share/icons/hicolor/64x64/apps/.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace hl {

struct IconImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};

// Where the icon is for a binary in `binaryDir`, or "" when neither place holds it.
std::string windowIconPath(const std::string& binaryDir);
// Reads a PNG of at most 512 x 512 as RGBA; false (and `error` says why) for anything else.
bool readIcon(const std::string& path, IconImage& out, std::string& error);
// Sets the icon found for this binary on `window`; without one the window keeps the
// desktop's default, and a damaged file is one line in `error`. Returns whether it was set.
bool setWindowIcon(SDL_Window* window, std::string& error);

}  // namespace hl
