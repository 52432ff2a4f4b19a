#pragma once
// Text through the browser's own canvas text: the page's fonts, shaping, right-to-left
// scripts and emoji, rasterised white on a 2D canvas and read back as coverage. Needs no GL.
// Single-threaded, like the rest of the front end.
#include <cstddef>
#include <string>
#include <string_view>

#include "render/TextRasterizer.h"

namespace hl {

class CanvasTextRenderer : public TextRasterizer {
public:
    bool measure(std::string_view text, int pixelSize, int& width, int& height) override;
    int lineHeight(int pixelSize) override;
    // Draws at most kMaxCharacters of `text`, sanitised first.
    bool rasterize(std::string_view text, int pixelSize, TextBitmap& out) override;
    std::size_t rasterCount() const override { return rasterCount_; }
    bool dear() const override { return true; }
    void warmUp() override;

    static constexpr std::size_t kMaxCharacters = 200;

private:
    // `text` as clean, NUL-free, bounded UTF-8 in scratch_, ready for the page.
    const char* prepare(std::string_view text);

    std::string scratch_;
    std::size_t rasterCount_ = 0;
};

}  // namespace hl
