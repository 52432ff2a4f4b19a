// Finding and using the font, without a window: the default font is found and draws, and a
// bad --font gives one clear line instead of a crash.
#include "desktop/TextRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace hl {
namespace {

TEST(TextRendererTest, DefaultFontIsFoundAndDrawsShapedText) {
    std::string error;
    auto text = TextRenderer::create("", error);
    ASSERT_NE(text, nullptr) << error;
    TextBitmap small, large;
    ASSERT_TRUE(text->rasterize("Hueland", 20, small));
    ASSERT_TRUE(text->rasterize("Hueland", 40, large));
    EXPECT_GT(large.width, small.width * 3 / 2);
    EXPECT_GT(std::accumulate(small.coverage.begin(), small.coverage.end(), 0L), 0L) << "ink was drawn";
    int w = 0, h = 0;
    ASSERT_TRUE(text->measure("Hueland", 20, w, h));
    EXPECT_EQ(w, small.width) << "measure agrees with the drawing it predicts";
    // Right-to-left and non-Latin names draw too.
    EXPECT_TRUE(text->rasterize("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 20, small));  // Hebrew
    EXPECT_TRUE(text->rasterize("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", 20, small));  // Cyrillic
}

TEST(TextRendererTest, NothingToDrawIsNotAnError) {
    std::string error;
    auto text = TextRenderer::create("", error);
    ASSERT_NE(text, nullptr) << error;
    TextBitmap out;
    const std::size_t before = text->rasterCount();
    EXPECT_FALSE(text->rasterize("", 20, out));
    EXPECT_FALSE(text->rasterize("\x01\xFF", 20, out)) << "only bytes that are not text";
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(text->rasterCount(), before);
    // A huge name is cut to a size a texture can hold.
    EXPECT_TRUE(text->rasterize(std::string(100000, 'W'), 20, out));
    EXPECT_LT(out.width, 200 * 40);
}

TEST(TextRendererTest, UnusableFontFileIsOneClearLine) {
    const std::string notAFont = testing::TempDir() + "not-a-font.ttf";
    std::ofstream(notAFont) << "this is not a font\n";
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), notAFont, testing::TempDir()}) {
        std::string error;
        EXPECT_EQ(TextRenderer::create(path, error), nullptr) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::remove(notAFont.c_str());
}


// A line that mixes Hebrew or Arabic with Latin letters runs left to right, each stretch in its
// own direction: it draws as its stretches drawn alone, side by side. Before, the first strong
// letter turned the whole line, and a Hebrew name made the warning line read backwards.
TEST(TextRendererTest, AMixedLineDrawsEachStretchInItsOwnDirection) {
    std::string error;
    auto text = TextRenderer::create("", error);
    ASSERT_NE(text, nullptr) << error;
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string olam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string muhammad = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF";
    const struct {
        std::string line;
        std::vector<std::string> drawn;  // left to right
    } cases[] = {
        {shalom + " will be eliminated in 4 secs", {shalom, " will be eliminated in 4 secs"}},
        {"Dan " + shalom + " " + olam, {"Dan ", shalom + " " + olam}},
        {"Ann " + shalom + " and Bob", {"Ann ", shalom, " and Bob"}},
        {muhammad + " will be eliminated in 4 secs", {muhammad, " will be eliminated in 4 secs"}},
        // A mark with nothing to draw between stretches costs the line nothing.
        {"Ali\xE2\x80\x8Fx will be eliminated in 4 secs", {"Ali", "x will be eliminated in 4 secs"}},
        {"Ann\xD8\x9CLee", {"Ann", "Lee"}},
    };
    for (const auto& c : cases) {
        TextBitmap whole;
        ASSERT_TRUE(text->rasterize(c.line, 24, whole)) << c.line;
        int x = 0;
        for (const std::string& part : c.drawn) {
            TextBitmap alone;
            ASSERT_TRUE(text->rasterize(part, 24, alone)) << part;
            ASSERT_EQ(alone.height, whole.height) << part;
            ASSERT_LE(x + alone.width, whole.width) << part;
            bool same = true;
            for (int y = 0; y < alone.height && same; ++y)
                for (int px = 0; px < alone.width && same; ++px)
                    same = alone.coverage[static_cast<std::size_t>(y * alone.width + px)] ==
                           whole.coverage[static_cast<std::size_t>(y * whole.width + x + px)];
            EXPECT_TRUE(same) << "\"" << part << "\" is not drawn where it belongs in \"" << c.line << "\"";
            x += alone.width;
        }
        EXPECT_EQ(x, whole.width) << c.line;
    }
}

// Letters the main font lacks come from a fallback font fontconfig offers for them: two
// different ideographs draw as two different shapes, where the missing-glyph box would be the
// same twice, and a mixed name keeps one baseline and the width measure() said.
TEST(TextRendererTest, LettersTheMainFontLacksComeFromAFallback) {
    std::string error;
    auto text = TextRenderer::create("", error);
    ASSERT_NE(text, nullptr) << error;
    TextBitmap east, capital, box1, box2;
    ASSERT_TRUE(text->rasterize("\xE6\x9D\xB1", 24, east));      // U+6771
    ASSERT_TRUE(text->rasterize("\xE4\xBA\xAC", 24, capital));   // U+4EAC
    // Skipped only where the fonts the install script brings are absent, not on what the code
    // under test found: a fallback that stopped working must fail here.
    if (!std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"))
        GTEST_SKIP() << "no font with CJK letters is installed (fonts-droid-fallback)";
    EXPECT_NE(east.coverage, capital.coverage) << "each ideograph has its own shape";
    // Two private-use code points no font draws: the same box both times.
    ASSERT_TRUE(text->rasterize("\xEE\x80\x80", 24, box1));
    ASSERT_TRUE(text->rasterize("\xEE\x80\x81", 24, box2));
    EXPECT_EQ(box1.coverage, box2.coverage);
    EXPECT_NE(east.coverage, box1.coverage);
    TextBitmap mixed;
    const std::string name = "Ann \xE6\x9D\xB1\xE4\xBA\xAC 7";
    ASSERT_TRUE(text->rasterize(name, 24, mixed));
    int w = 0, h = 0;
    ASSERT_TRUE(text->measure(name, 24, w, h));
    EXPECT_EQ(w, mixed.width);
    EXPECT_GT(mixed.width, east.width * 2);
    long ink = 0;
    for (std::uint8_t c : mixed.coverage) ink += c;
    EXPECT_GT(ink, 0L);
    // Emoji outside the main font's own (U+1F3A8, U+1F3AD) come from a symbol font.
    TextBitmap palette, masks;
    ASSERT_TRUE(text->rasterize("\xF0\x9F\x8E\xA8", 24, palette));
    ASSERT_TRUE(text->rasterize("\xF0\x9F\x8E\xAD", 24, masks));
    if (!std::filesystem::exists("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"))
        GTEST_SKIP() << "no emoji font is installed (fonts-symbola)";
    EXPECT_NE(palette.coverage, box1.coverage) << "an emoji is drawn, not the missing-glyph box";
    EXPECT_NE(palette.coverage, masks.coverage);
}

}  // namespace
}  // namespace hl
