#pragma once
// Turns a line of UTF-8 text into a coverage bitmap with SDL2_ttf (shaped by HarfBuzz where
// the library was built with it). Needs no window and no GL context, so it works in tests.
//
// The font file is read into memory once; a face is opened per pixel size on first use and
// kept (a few sizes at a time). Letters the font lacks (Chinese, Japanese, Korean, ...) come
// from the font fontconfig offers for them, found on first use and kept, and are drawn on the
// same baseline. Single-threaded, like the rest of the front end.
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/TextRasterizer.h"

typedef struct _TTF_Font TTF_Font;
typedef struct _FcConfig FcConfig;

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

    const std::string& fontPath() const { return fonts_.front().path; }
    // How many bitmaps were made since creation; lets callers and tests see the cache work.
    std::size_t rasterCount() const override { return rasterCount_; }

    static constexpr std::size_t kMaxCharacters = 200;

    // The font files in use: the main one first, then each fallback loaded so far.
    std::vector<std::string> fontFiles() const;

private:
    struct FontFile {
        std::string path;
        std::vector<unsigned char> data;  // every face of this file reads from it
    };
    // A stretch of the text drawn with one font in one direction.
    struct Run {
        std::size_t begin = 0, end = 0;  // bytes of scratch_
        int font = 0;
        int width = 0;
        int level = 0;  // its bidi embedding level: odd is right to left
    };
    TextRenderer(std::string path, std::vector<unsigned char> fontData);
    TTF_Font* face(int pixelSize) { return face(0, pixelSize); }
    TTF_Font* face(int font, int pixelSize);
    // The fallback font (an index of fonts_) with a glyph for `cp`, or 0 when none has one.
    int fallbackFor(char32_t cp);
    // Splits scratch_ into runs_ by font and bidi level, and puts them in drawing order in
    // order_. False when a face cannot be opened.
    bool splitRuns(int pixelSize);
    // Resolves each code point's bidi level into levels_.
    void resolveLevels();
    // Sets the shaping direction and the script for `text` (Hebrew, Arabic or Latin).
    void prepareShaping(TTF_Font* font, std::string_view text, bool rightToLeft);

    std::vector<FontFile> fonts_;
    std::map<std::pair<int, int>, TTF_Font*> faces_;  // (font, pixel size)
    std::unordered_map<char32_t, int> fallbacks_;
    FcConfig* fontconfig_ = nullptr;  // loaded on the first missing letter
    bool fontconfigFailed_ = false;
    std::vector<Run> runs_;
    std::vector<std::size_t> order_;  // runs_ left to right as drawn
    std::vector<std::uint32_t> codePoints_;
    std::vector<std::uint32_t> bidiTypes_, brackets_;
    std::vector<std::int8_t> levels_;
    std::string runText_;
    std::string scratch_;
    std::size_t rasterCount_ = 0;
};

}  // namespace hl
