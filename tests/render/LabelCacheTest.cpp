// The label cache on a real GL context (SDL's offscreen driver; skipped where none can be made),
// with a rasterizer whose images are plain blocks: a label's image goes into the atlas with an
// empty texel all round it, whatever that room held before; changing texts all the time stays
// in the one atlas texture; and a frame rasterises only a few labels already shown.
#include "render/LabelCache.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/OffscreenGl.h"

namespace hl {
namespace {

// Each character is a 6 x 10 block of full coverage.
class BlockText final : public TextRasterizer {
public:
    bool measure(std::string_view text, int, int& w, int& h) override {
        w = 6 * static_cast<int>(text.size());
        h = 10;
        return !text.empty();
    }
    int lineHeight(int) override { return 12; }
    bool rasterize(std::string_view text, int size, TextBitmap& out) override {
        int w = 0, h = 0;
        if (!measure(text, size, w, h)) {
            out = {};
            return false;
        }
        ++made;
        clockMs += slow ? 3.0 : 0.05;
        out.width = w;
        out.height = h;
        out.coverage.assign(static_cast<std::size_t>(w * h), 255);
        return true;
    }
    std::size_t rasterCount() const override { return made; }
    void warmUp() override {
        ++warmUps;
        madeBeforeWarmUp = made;
        clockMs += warmUpMs;
    }
    std::size_t made = 0;
    bool slow = false;  // as the browser's canvas text, read back from the GPU
    double warmUpMs = 0.0;
    int warmUps = 0;
    std::size_t madeBeforeWarmUp = 0;
    // The cache's clock: only rasterising moves it, by what a label costs.
    static inline double clockMs = 0.0;
    static double clock() { return clockMs; }
};

class LabelCacheTest : public OffscreenGlTest {
protected:
    LabelCacheTest() : OffscreenGlTest("labels", 64, 64) {}
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (IsSkipped()) return;
        HL_GL_LEAKS_IGNORED;
        cache_ = std::make_unique<LabelCache>(text_);
        cache_->setClock(&BlockText::clock);
    }
    void TearDown() override {
        HL_GL_LEAKS_IGNORED;
        cache_.reset();
        OffscreenGlTest::TearDown();
    }
    // The whole texture behind a label, rows as uploaded.
    std::vector<unsigned char> texels(const Label& l, int& w, int& h) {
        glBindTexture(GL_TEXTURE_2D, l.texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<unsigned char> px(static_cast<std::size_t>(w * h));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return px;
    }

    BlockText text_;
    std::unique_ptr<LabelCache> cache_;
};

TEST_F(LabelCacheTest, AnImageInReusedAtlasRoomHasAnEmptyTexelAllRound) {
    HL_GL_LEAKS_IGNORED;
    int owners[3];
    // Wide and narrow in turn, with neighbours changing too: after a few frames images land in
    // room that held wider ones, right beside other labels.
    for (int frame = 0; frame < 12; ++frame) {
        for (int i = 0; i < 3; ++i) {
            const std::string t = (frame + i) % 2 == 0 ? "WWWWWWWW" : "iii";
            ASSERT_NE(cache_->get(&owners[i], 0, t, 20 + 4 * (frame % 3)), nullptr);
        }
        for (int i = 0; i < 3; ++i) {
            const std::string t = (frame + i) % 2 == 0 ? "WWWWWWWW" : "iii";
            const Label* l = cache_->get(&owners[i], 0, t, 20 + 4 * (frame % 3));
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(l->width, 6 * static_cast<int>(t.size()));
            int w = 0, h = 0;
            const std::vector<unsigned char> px = texels(*l, w, h);
            const int x0 = static_cast<int>(std::lround(l->u0 * static_cast<float>(w)));
            const int y0 = static_cast<int>(std::lround(l->v0 * static_cast<float>(h)));
            ASSERT_FLOAT_EQ(l->u1 - l->u0, static_cast<float>(l->width) / static_cast<float>(w));
            ASSERT_FLOAT_EQ(l->v1 - l->v0, static_cast<float>(l->height) / static_cast<float>(h));
            ASSERT_GE(x0, 1);
            ASSERT_GE(y0, 1);
            auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; };
            for (int y = y0 - 1; y <= y0 + l->height; ++y)
                for (int x = x0 - 1; x <= x0 + l->width; ++x) {
                    const bool inside = x >= x0 && x < x0 + l->width && y >= y0 && y < y0 + l->height;
                    ASSERT_EQ(at(x, y), inside ? 255 : 0) << "frame " << frame << " label " << i << " at " << x - x0
                                                          << ", " << y - y0;
                }
        }
        cache_->endFrame();
    }
}

TEST_F(LabelCacheTest, ChangingTextsAllTheTimeStaysInTheOneAtlasTexture) {
    HL_GL_LEAKS_IGNORED;
    int owners[8], anchor = 0;
    auto frame = [&](int n) {
        // First in its frame, so it is made at once whatever the machine's load.
        const Label* first = cache_->get(&anchor, 0, "row", 20);
        ASSERT_NE(first, nullptr);
        const GLuint atlasTexture = first->texture;
        for (int i = 0; i < 8; ++i) {
            // A leaderboard's rows: the figures change every frame, the length now and then.
            const std::string t = "row " + std::to_string(i) + " " + std::to_string((n * 7 + i) % 1000) + "%";
            const Label* l = cache_->get(&owners[i], 0, t, 20);
            // New labels may wait a frame on a busy machine; once shown, one always comes back.
            if (n >= 8) {
                ASSERT_NE(l, nullptr);
            }
            if (l) {
                EXPECT_EQ(l->texture, atlasTexture) << "one texture for all";
            }
        }
        cache_->endFrame();
    };
    // Thousands of images over the run, more than one page holds side by side: the room of
    // the old ones comes back.
    for (int n = 0; n < 3000; ++n) frame(n);
    EXPECT_GT(text_.made, 3000u);
    EXPECT_EQ(cache_->texturesMade(), 1u);
    EXPECT_EQ(cache_->atlas().pages(), 1);
}

TEST_F(LabelCacheTest, AFrameRasterisesAFewShownLabelsAndTheRestFollow) {
    HL_GL_LEAKS_IGNORED;
    constexpr int kRows = 10;
    int owners[kRows];
    // Cheap new labels all come up in the frame that asks for them (8 ms is room for far more
    // than ten blocks at 0.05 ms each).
    int shown = 0;
    for (int i = 0; i < kRows; ++i) shown += cache_->get(&owners[i], 0, "old", 20) ? 1 : 0;
    cache_->endFrame();
    EXPECT_EQ(shown, kRows);

    int frames = 0;
    for (bool allNew = false; !allNew && frames < 2 * kRows; ++frames) {
        const std::size_t before = text_.made;
        allNew = true;
        for (int i = 0; i < kRows; ++i) {
            const Label* l = cache_->get(&owners[i], 0, "newer", 20);
            ASSERT_NE(l, nullptr) << "a label shown before never disappears";
            allNew = allNew && l->width == 6 * 5;
        }
        cache_->endFrame();
        EXPECT_LE(text_.made - before, static_cast<std::size_t>(LabelCache::kRebuildsPerFrame)) << "frame " << frames;
    }
    // Three a frame, well inside the 2 ms for labels already shown.
    EXPECT_EQ(frames, (kRows + LabelCache::kRebuildsPerFrame - 1) / LabelCache::kRebuildsPerFrame);
}

// Where each label takes milliseconds, a screen that opens with many new labels fills in over a
// few frames instead of holding one frame for all of them.
TEST_F(LabelCacheTest, DearNewLabelsAreSpreadOverFramesAndAllArrive) {
    HL_GL_LEAKS_IGNORED;
    text_.slow = true;
    constexpr int kRows = 10;
    int owners[kRows];
    int frames = 0, shown = 0;
    for (; shown < kRows && frames < kRows; ++frames) {
        const std::size_t before = text_.made;
        shown = 0;
        for (int i = 0; i < kRows; ++i) shown += cache_->get(&owners[i], 0, "row " + std::to_string(i), 20) ? 1 : 0;
        cache_->endFrame();
        const std::size_t made = text_.made - before;
        EXPECT_GE(made, 1u) << "frame " << frames;
        // 3 ms each against an 8 ms budget: the third label ends the frame's making.
        EXPECT_LE(made, 3u) << "frame " << frames;
    }
    EXPECT_EQ(shown, kRows);
    EXPECT_GE(frames, 4);
}

// The browser's first frame makes the GL objects and sends the ground before its UI: such a
// frame leaves its new labels to the next, which makes them even if it is long too (so a machine
// slow in every frame still shows them), and the rasterizer's one-off start is paid once, before
// the first label and inside that frame's budget.
TEST_F(LabelCacheTest, ABusyFrameLeavesNewLabelsToTheNextAndTheStartIsPaidOnce) {
    HL_GL_LEAKS_IGNORED;
    text_.slow = true;  // 3 ms a label against the 8 ms for new ones
    text_.warmUpMs = 5.0;
    int owners[3];
    auto frame = [&](double spentBeforeUi) {
        cache_->setFrameSpent(spentBeforeUi);
        int shown = 0;
        for (int& o : owners) shown += cache_->get(&o, 0, "row", 20) ? 1 : 0;
        cache_->endFrame();
        return shown;
    };
    const double busy = LabelCache::kBusyFrameMs + 6.0;
    EXPECT_EQ(frame(busy), 0);
    EXPECT_EQ(text_.warmUps, 0) << "a busy frame starts nothing";
    EXPECT_EQ(frame(busy), 1) << "the start (5 ms) and one label (3 ms) fill the budget";
    EXPECT_EQ(text_.warmUps, 1);
    EXPECT_EQ(text_.madeBeforeWarmUp, 0u) << "paid before the first label";
    EXPECT_EQ(frame(0.0), 3);
    EXPECT_EQ(text_.warmUps, 1) << "paid once";
    EXPECT_EQ(text_.made, 3u);
}

}  // namespace
}  // namespace hl
