/*
 * Measures and draws text by handing cleaned strings to the page. `measure` and `rasterize` send
 * their text through `prepare` and their size through `clampSize`, so the same arguments reach the
 * page in the same form from both. `rasterize` lets the page write RGBA straight into the caller's
 * coverage buffer, then packs it there to one byte per pixel.
 */
#include "web/CanvasTextRenderer.h"

#include <algorithm>
#include <cstdint>

#include "frontend/Utf8Edit.h"
#include "web/WebBridge.h"

namespace hl {

namespace {
int clampSize(int pixelSize) {
    return std::clamp(pixelSize, TextRasterizer::kMinPixelSize, TextRasterizer::kMaxPixelSize);
}
}  // namespace

// The text is cut before it is sanitised, which bounds the work on a very long string. The pointer
// returned is into scratch_ and holds only until the next call.
const char* CanvasTextRenderer::prepare(std::string_view text) {
    scratch_ = Utf8Edit::sanitize(text.substr(0, Utf8Edit::prefixBytes(text, kMaxCharacters)));
    return scratch_.c_str();
}

bool CanvasTextRenderer::measure(std::string_view text, int pixelSize, int& width, int& height) {
    width = height = 0;
    if (text.empty()) return false;
    const char* clean = prepare(text);
    if (!*clean) return false;
    return hlweb_text_measure(clean, clampSize(pixelSize), &width, &height) != 0;
}

void CanvasTextRenderer::warmUp() { hlweb_text_warm_up(); }

int CanvasTextRenderer::lineHeight(int pixelSize) { return hlweb_text_line_height(clampSize(pixelSize)); }

bool CanvasTextRenderer::rasterize(std::string_view text, int pixelSize, TextBitmap& out) {
    out.width = out.height = 0;
    const char* clean = prepare(text);
    if (!*clean) {
        out.coverage.clear();
        return false;
    }
    const int size = clampSize(pixelSize);
    int w = 0, h = 0;
    // The page hands back RGBA; the coverage is its alpha, packed in place below.
    if (!hlweb_text_rasterize(clean, size, out.coverage.data(), static_cast<int>(out.coverage.size()), &w, &h)) {
        // A refusal without a usable size is final; one that reports a size gets the single retry
        // below.
        if (w <= 0 || h <= 0) {
            out.coverage.clear();
            return false;
        }
        // Too small a buffer: grow it once to the size the page asked for and draw again.
        out.coverage.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        if (!hlweb_text_rasterize(clean, size, out.coverage.data(), static_cast<int>(out.coverage.size()), &w, &h)) {
            out.coverage.clear();
            return false;
        }
    }
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::uint8_t* pixels = out.coverage.data();
    // Packing front to back is safe because the read index is ahead of the write index: pixel 2
    // moves byte 11 to byte 2. The buffer is not shrunk afterwards, so only its first w * h bytes
    // are coverage.
    for (std::size_t i = 0; i < n; ++i) pixels[i] = pixels[i * 4 + 3];
    out.width = w;
    out.height = h;
    ++rasterCount_;
    return true;
}

}  // namespace hl
