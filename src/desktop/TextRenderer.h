#pragma once
// Turns a line of UTF-8 text into a coverage bitmap with SDL2_ttf (shaped by HarfBuzz where
// the library was built with it). Needs no window and no GL context, so it works in tests.
//
// The font file is read into memory once; a face is opened per pixel size on first use and
// kept (a few sizes at a time). Single-threaded, like the rest of the front end.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/TextRasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace hl {

class TextRenderer : public TextRasterizer {
public:
    // `fontPath` "" = DejaVu Sans, found through fontconfig. Returns nullptr and sets `error`
    // to one line when no font file exists, opens and renders.
    static std::unique_ptr<TextRenderer> create(const std::string& fontPath, std::string& error);
    // The file fontconfig offers for "DejaVu Sans", if it exists and is a regular file; "" and
    // a reason in `error` otherwise.
    static std::string findDefaultFont(std::string& error);
    ~TextRenderer() override;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Size of `text` at `pixelSize` in pixels, without drawing it. False for empty text.
    bool measure(std::string_view text, int pixelSize, int& width, int& height) override;
    // The distance from one baseline to the next at `pixelSize`.
    int lineHeight(int pixelSize) override;
    // Rasterises `text` (sanitised first; at most kMaxCharacters of it) into `out`, reusing
    // its storage. False, with `out` emptied, when there is nothing to draw.
    bool rasterize(std::string_view text, int pixelSize, TextBitmap& out) override;

    const std::string& fontPath() const { return path_; }
    // How many bitmaps were made since creation; lets callers and tests see the cache work.
    std::size_t rasterCount() const override { return rasterCount_; }

    static constexpr std::size_t kMaxCharacters = 200;

private:
    TextRenderer(std::string path, std::vector<unsigned char> fontData);
    TTF_Font* face(int pixelSize);
    // Sets the shaping direction and script for `text` (right to left for Hebrew and Arabic).
    void prepareShaping(TTF_Font* font, std::string_view text);

    std::string path_;
    std::vector<unsigned char> fontData_;  // every face reads from this
    std::map<int, TTF_Font*> faces_;
    std::string scratch_;
    std::size_t rasterCount_ = 0;
};

}  // namespace hl
