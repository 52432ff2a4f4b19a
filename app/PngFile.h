#pragma once
// Writes an RGBA8 image to a PNG file through libpng.
#include <cstdint>
#include <string>

namespace hl {

// `pixels` holds width * height texels packed as PaintCanvas packs them (bytes r, g, b, a),
// the first row at the top of the picture. On failure returns false and says why in `error`;
// a half-written file is removed.
bool writePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels, std::string& error);

}  // namespace hl
