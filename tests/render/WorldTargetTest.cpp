// The world drawn at fewer pixels than the screen and stretched onto it: what was drawn lands
// where it belongs on the full-size framebuffer, at any scale and after a resize, and the
// state it leaves is the one the UI painter expects. On SDL's offscreen driver (skipped where
// no GL context can be made).
#include "render/WorldTarget.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

#include "support/OffscreenGl.h"

namespace hl {
namespace {

constexpr int kW = 120, kH = 80;

class WorldTargetTest : public OffscreenGlTest {
protected:
    WorldTargetTest() : OffscreenGlTest("target", kW, kH, GlLeaks::ignoredThroughout) {}
    void TearDown() override {
        target_.reset();
        OffscreenGlTest::TearDown();
    }
    // Red on the left half of the world, green on the right, as a world renderer would draw.
    void drawHalves(int w, int h) {
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(w / 2, 0, w - w / 2, h);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    std::array<unsigned char, 4> pixel(int x, int y) {
        std::array<unsigned char, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    std::unique_ptr<WorldTarget> target_ = std::make_unique<WorldTarget>();
};

TEST_F(WorldTargetTest, AScaledWorldLandsWhereItBelongsOnTheScreen) {
    std::string error;
    ASSERT_TRUE(target_->init(error)) << error;
    // Half, then full, then a third: each size is remade and stretched over the whole screen.
    for (const std::array<int, 2> size : {std::array<int, 2>{kW / 2, kH / 2}, {kW, kH}, {kW / 3, kH / 3}}) {
        const std::string what = std::to_string(size[0]) + " x " + std::to_string(size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(target_->begin(size[0], size[1])) << what;
        drawHalves(size[0], size[1]);
        target_->end(kW, kH);
        glFinish();
        const auto left = pixel(kW / 4, kH / 2), right = pixel(kW * 3 / 4, kH / 2);
        const auto corner = pixel(2, 2), far = pixel(kW - 3, kH - 3);
        EXPECT_TRUE(left[0] > 240 && left[1] < 15 && left[2] < 15) << what << ": red on the left";
        EXPECT_TRUE(right[0] < 15 && right[1] > 240 && right[2] < 15) << what << ": green on the right";
        EXPECT_TRUE(corner[0] > 240 && corner[2] < 15) << what << ": the stretch reaches the corners, no blue left";
        EXPECT_TRUE(far[1] > 240 && far[2] < 15) << what << ": the stretch reaches the far corner";
        GLboolean depth = GL_FALSE, blend = GL_TRUE;
        glGetBooleanv(GL_DEPTH_TEST, &depth);
        glGetBooleanv(GL_BLEND, &blend);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_TRUE(depth == GL_TRUE && blend == GL_FALSE && bound == 0) << what << ": left as the world renderer leaves it";
    }
}

}  // namespace
}  // namespace hl
