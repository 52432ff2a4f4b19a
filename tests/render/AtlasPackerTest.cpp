// The atlas's packer, without GL: room comes back only after the frames that drew from it are
// done, neighbouring gaps merge so churn never eats the page, and a full page opens the next.
#include "render/AtlasPacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace hl {
namespace {

bool overlap(const AtlasSlot& a, const AtlasSlot& b) {
    return a.page == b.page && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(AtlasPackerTest, HeightClassesSpareAtMostAnEighth) {
    const struct {
        int h, cls;
    } cases[] = {{1, 16}, {16, 16}, {17, 18}, {33, 36}, {100, 104}, {129, 144}, {300, 320}};
    for (const auto& c : cases) EXPECT_EQ(AtlasPacker::heightClass(c.h), c.cls) << c.h;
    for (int h = 17; h < 2048; ++h) {
        const int cls = AtlasPacker::heightClass(h);
        EXPECT_GE(cls, h);
        EXPECT_LE(cls - h, h / 8 + 1) << h;
    }
}

TEST(AtlasPackerTest, RoomGivenBackWaitsForTheFramesInFlight) {
    AtlasPacker atlas(256, 256, 1);
    AtlasSlot a, b;
    ASSERT_TRUE(atlas.take(40, 20, 10, a));
    atlas.give(a, 10);  // drawn from in frame 10
    for (unsigned frame = 10; frame < 10 + AtlasPacker::kFramesInFlight; ++frame) {
        ASSERT_TRUE(atlas.take(40, 20, frame, b));
        EXPECT_FALSE(overlap(a, b)) << "frame " << frame << " would write what frame 10 may still read";
    }
    ASSERT_TRUE(atlas.take(40, 20, 10 + AtlasPacker::kFramesInFlight, b));
    EXPECT_TRUE(overlap(a, b)) << "room two frames old is handed out again";
}

TEST(AtlasPackerTest, ChurnOfChangingWidthsStaysInTheFirstRowsOfOnePage) {
    AtlasPacker atlas(2048, 512, 4);
    // Eight labels whose widths change every frame, each replaced by a new rectangle while the
    // old one waits out the frames in flight.
    std::vector<AtlasSlot> live(8);
    for (unsigned frame = 0; frame < 5000; ++frame) {
        for (std::size_t i = 0; i < live.size(); ++i) {
            if ((frame + i) % 3 != 0) continue;
            atlas.give(live[i], frame == 0 ? 0 : frame - 1);
            ASSERT_TRUE(atlas.take(24 + static_cast<int>((frame * 7 + i * 13) % 40), 14, frame, live[i]));
        }
        for (std::size_t i = 0; i < live.size(); ++i)
            for (std::size_t j = i + 1; j < live.size(); ++j) {
                if (live[i].valid() && live[j].valid()) {
                    ASSERT_FALSE(overlap(live[i], live[j])) << frame;
                }
            }
    }
    EXPECT_EQ(atlas.pages(), 1);
    // Some 280 rows' worth of rectangles went through; gaps merge and are used again, so the first
    // two rows serve them all.
    for (const AtlasSlot& s : live) EXPECT_LT(s.y, 2 * AtlasPacker::heightClass(14));
}

TEST(AtlasPackerTest, AFullPageOpensTheNextUpToTheLast) {
    AtlasPacker atlas(64, 64, 2);
    AtlasSlot s;
    int taken = 0;
    while (atlas.take(64, 32, 0, s)) {
        EXPECT_EQ(s.page, taken / 2);
        ++taken;
    }
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(atlas.pages(), 2);
    EXPECT_FALSE(atlas.take(65, 8, 0, s)) << "wider than a page";
    EXPECT_FALSE(s.valid());
}

}  // namespace
}  // namespace hl
