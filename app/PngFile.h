#pragma once
// Encodes an RGBA8 image as PNG bytes through libpng.
#include <cstdint>
#include <string>

namespace hl {

// `pixels` holds width * height texels packed as PaintCanvas packs them (bytes r, g, b, a),
// the first row at the top of the picture. The PNG goes to `out`; on failure returns false,
// leaves `out` empty and says why in `error`. Nothing touches the disk: the caller puts the
// bytes in place (OutputFile), so a failure never costs a file.
bool encodePng(int width, int height, const std::uint32_t* pixels, std::string& out, std::string& error);

}  // namespace hl
