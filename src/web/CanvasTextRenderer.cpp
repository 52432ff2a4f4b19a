#include "web/CanvasTextRenderer.h"

#include <algorithm>

#include "frontend/Utf8Edit.h"
#include "web/WebBridge.h"

namespace hl {

namespace {
int clampSize(int pixelSize) {
    return std::clamp(pixelSize, TextRasterizer::kMinPixelSize, TextRasterizer::kMaxPixelSize);
}
}  // namespace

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
    if (!hlweb_text_rasterize(clean, size, out.coverage.data(), static_cast<int>(out.coverage.size()), &w, &h)) {
        if (w <= 0 || h <= 0) {
            out.coverage.clear();
            return false;
        }
        // Too small a buffer: grow it once to the size the page asked for and draw again.
        out.coverage.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        if (!hlweb_text_rasterize(clean, size, out.coverage.data(), static_cast<int>(out.coverage.size()), &w, &h)) {
            out.coverage.clear();
            return false;
        }
    }
    out.width = w;
    out.height = h;
    ++rasterCount_;
    return true;
}

}  // namespace hl
