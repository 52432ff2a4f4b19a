// How many pixels the world is drawn at: all of them up to 1.5 per point, then no more, so a
// phone at ratio 3 fills a quarter of its pixels with the arena and the text keeps them all.
#include "frontend/DrawScale.h"

#include <gtest/gtest.h>

namespace hl {
namespace {

TEST(DrawScaleTest, TheWorldKeepsAtMostOneAndAHalfPixelsPerPoint) {
    const struct {
        float ratio;
        int screen;  // pixels along one side
        int world;
    } cases[] = {
        {1.0f, 390, 390}, {1.5f, 585, 585}, {2.0f, 780, 585}, {3.0f, 1170, 585}, {3.0f, 2532, 1266}, {0.5f, 200, 200},
        {3.0f, 1, 1},  // never nothing to draw into
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawScale::worldPixels(c.screen, c.ratio), c.world) << "ratio " << c.ratio << ", " << c.screen << " px";
        EXPECT_LE(DrawScale::worldScale(c.ratio), 1.0f);
    }
}

}  // namespace
}  // namespace hl
