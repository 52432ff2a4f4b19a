#pragma once
// What the UI needs from a text engine: the size of a line and its coverage image. The desktop
// renders with its own font library, the browser with the page's canvas text; the label cache
// and the UI drawing work with either.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hl {

// One rasterised line: `width` × `height` coverage values (0 to 255), rows top to bottom, at
// the start of `coverage` (which may hold more: its room is reused).
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // Size of `text` at `pixelSize` in pixels, without drawing it. False for empty text.
    virtual bool measure(std::string_view text, int pixelSize, int& width, int& height) = 0;
    // The distance from one baseline to the next at `pixelSize`.
    virtual int lineHeight(int pixelSize) = 0;
    // Rasterises `text` into `out`, reusing its storage. False, with `out` emptied, when there
    // is nothing to draw.
    virtual bool rasterize(std::string_view text, int pixelSize, TextBitmap& out) = 0;
    // Bitmaps made since creation; lets callers and tests see the cache work.
    virtual std::size_t rasterCount() const = 0;
    // True where a label costs milliseconds (the browser's canvas text): the label cache then
    // gives new labels a smaller share of each frame.
    virtual bool dear() const { return false; }
    // Pays what the first label would cost beyond its own drawing (the browser's first canvas
    // drawing makes the canvas's pixels); called once, before the first rasterize().
    virtual void warmUp() {}

    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 400;
};

}  // namespace hl
