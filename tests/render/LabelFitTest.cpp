// Text too wide for its room, as a house banner on a 320-pixel-wide phone: the label shrinks
// as far as it may, then keeps the most whole words that fit and ends in an ellipsis, never
// half a character. Runs on SDL's offscreen driver (skipped where no GL context can be made).
#include "render/LabelCache.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <string>

#include "support/OffscreenGl.h"

namespace hl {
namespace {

// Every code point is as wide as half the pixel size; remembers what it drew last.
class FixedWidthText : public TextRasterizer {
public:
    static int codePoints(std::string_view text) {
        int n = 0;
        for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }
    bool measure(std::string_view text, int pixelSize, int& width, int& height) override {
        if (text.empty()) return false;
        width = codePoints(text) * pixelSize / 2;
        height = pixelSize;
        return true;
    }
    int lineHeight(int pixelSize) override { return pixelSize; }
    bool rasterize(std::string_view text, int pixelSize, TextBitmap& out) override {
        if (!measure(text, pixelSize, out.width, out.height)) return false;
        out.coverage.assign(static_cast<std::size_t>(out.width * out.height), 255);
        drawn.assign(text);
        ++count;
        return true;
    }
    std::size_t rasterCount() const override { return count; }

    std::string drawn;
    std::size_t count = 0;
};

class LabelFitTest : public OffscreenGlTest {
protected:
    LabelFitTest() : OffscreenGlTest("labels", 64, 64, GlLeaks::ignoredThroughout) {}
};

TEST_F(LabelFitTest, TextTooWideShrinksThenKeepsWholeSentencesOrWordsWithAnEllipsis) {
    const std::string banner = "Hueland: six rivals, one arena, your colour";  // 43 code points
    const struct {
        const char* what;
        std::string text;
        int fitWidth;  // at size 20 each code point is 10 px; the smallest size (12) gives 6 px
        std::string drawn;
        int size;
    } cases[] = {
        {"fits as it is", banner, 430, banner, 20},
        {"fits once shrunk", banner, 300, banner, 13},
        {"no limit", banner, 0, banner, 20},
        {"too wide even shrunk: whole words, no dangling comma", banner, 200, "Hueland: six rivals, one arena…", 12},
        {"only the first word fits", banner, 60, "Hueland…", 12},
        {"one long word: characters", "Supercalifragilistic", 60, "Supercali…", 12},
        {"a cut never splits a character", "Ñandúñandúñandúñandú", 40, "Ñandú…", 12},
        {"whole sentences need no ellipsis", "Paint the whole arena. Outlast six rivals.", 200, "Paint the whole arena.", 12},
        {"a sentence too long: its words", "Paint the whole arena. Outlast six rivals.", 100, "Paint the whole…", 12},
    };
    for (const auto& c : cases) {
        FixedWidthText text;
        LabelCache cache(text);
        const Label* label = cache.get(&c, 0, c.text, 20, c.fitWidth);
        ASSERT_NE(label, nullptr) << c.what;
        EXPECT_EQ(text.drawn, c.drawn) << c.what;
        EXPECT_EQ(label->pixelSize, c.size) << c.what;
        // What the layout dump reports as not whole, though the shortened image fits its room.
        EXPECT_EQ(label->shortened, c.drawn != c.text) << c.what;
        if (c.fitWidth > 0) {
            EXPECT_LE(label->width, c.fitWidth) << c.what;
        }
    }
}

TEST_F(LabelFitTest, AShortenedLabelIsMadeOnceAndRemadeWhenItsRoomGrows) {
    FixedWidthText text;
    LabelCache cache(text);
    const std::string banner = "Hueland: paint the arena, be the last one standing";
    int owner = 0;
    cache.get(&owner, 0, banner, 20, 200);
    cache.get(&owner, 0, banner, 20, 200);
    EXPECT_EQ(text.count, 1u) << "a steady screen rasterises nothing";
    EXPECT_EQ(text.drawn, "Hueland: paint the arena, be the…");
    cache.get(&owner, 0, banner, 20, 1000);
    EXPECT_EQ(text.count, 2u);
    EXPECT_EQ(text.drawn, banner);
}

}  // namespace
}  // namespace hl
