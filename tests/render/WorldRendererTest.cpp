// The world drawn for real into a GL framebuffer, on SDL's offscreen driver so no display is
// needed (skipped where no GL context can be made): the world reads the way the player steers
// (+x to the right, +z up the screen, turned the engine's way), and paint reaches the GPU only
// as it changes.
#include "render/WorldRenderer.h"

#include "desktop/Screenshot.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "engine/MemoryKeyValueStore.h"
#include "match/PlayerController.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/Renderer.h"
#include "support/CaptureLog.h"
#include "support/OffscreenGl.h"

namespace hl {
namespace {

constexpr int kW = 200, kH = 200;
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

struct Centroid {
    int count = 0;
    float x = 0, y = 0;  // pixels, y upward
};

class WorldRendererTest : public OffscreenGlTest {
protected:
    WorldRendererTest() : OffscreenGlTest("world", kW, kH, GlLeaks::ignoredThroughout, 24) {}
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (IsSkipped()) return;
        std::string error;
        world_ = WorldRenderer::create(error);
        ASSERT_NE(world_, nullptr) << error;
        view_.windowWidth = view_.drawableWidth = kW;
        view_.windowHeight = view_.drawableHeight = kH;
        // The game's camera: behind and above what it looks at, pitched down 45 degrees.
        GameObject& camera = scene_.createObject("Main Camera");
        camera.setPosition({0.0f, 4.5f, -4.7f});
        camera.setLocalEulerAngles({45.0f, 0.0f, 0.0f});
        camera.addComponent<Camera>(60.0f, 0.3f, 100.0f);
        scene_.setMainCamera(&camera);
    }
    void TearDown() override {
        world_.reset();
        OffscreenGlTest::TearDown();
    }
    GameObject& box(const char* name, Vec3 at, Color color, GameObject* parent = nullptr) {
        GameObject& o = scene_.createObject(name, parent);
        o.setLocalPosition(at);
        o.setLocalScale({0.6f, 0.6f, 0.6f});
        o.addComponent<Renderer>(MeshShape::Box, color);
        return o;
    }
    void frame() {
        world_->draw(scene_, view_);
        glFinish();
        pixels_.assign(static_cast<std::size_t>(kW * kH), {});
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // Where the pixels of one strongly coloured body are (lighting darkens, never mixes).
    Centroid find(Color c) const {
        Centroid out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto& p = pixels_[static_cast<std::size_t>(y * kW + x)];
                const bool match = (c.r > 0.5f) == (p[0] > 90) && (c.g > 0.5f) == (p[1] > 90) &&
                                   (c.b > 0.5f) == (p[2] > 90) && (p[0] > 90 || p[1] > 90 || p[2] > 90);
                if (!match) continue;
                ++out.count;
                out.x += static_cast<float>(x);
                out.y += static_cast<float>(y);
            }
        if (out.count) {
            out.x /= static_cast<float>(out.count);
            out.y /= static_cast<float>(out.count);
        }
        return out;
    }

    CaptureLog log_;
    MemoryKeyValueStore store_;
    Scene scene_{{&log_, &store_, 1}};
    std::unique_ptr<WorldRenderer> world_;
    ViewInfo view_;
    std::vector<std::array<unsigned char, 4>> pixels_;
};

// A drag to the right drives toward +x and a drag up toward +z, so the screen must show +x to
// the right and +z further up; and a child turned with its parent must land where the engine's
// own transformPoint puts it (yaw 90 turns local +z into world +x).
TEST_F(WorldRendererTest, ScreenRightIsPlusXAndUpTheScreenIsPlusZ) {
    box("Right", {2.0f, 0.5f, 4.7f}, kRed);
    box("Far", {0.0f, 0.5f, 7.0f}, kGreen);
    GameObject& turned = scene_.createObject("Turned");
    turned.setPosition({0.0f, 0.5f, 2.0f});
    turned.setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    box("Turned Child", {0.0f, 0.0f, -2.0f}, kBlue, &turned);  // yaw 90: world -x, the left
    frame();
    const Centroid right = find(kRed), far = find(kGreen), left = find(kBlue);
    ASSERT_GT(right.count, 20);
    ASSERT_GT(far.count, 20);
    ASSERT_GT(left.count, 20);
    EXPECT_GT(right.x, kW * 0.6f) << "+x is right of centre";
    EXPECT_NEAR(far.x, kW * 0.5f, 3.0f);
    EXPECT_GT(far.y, right.y + 10.0f) << "+z is further up the screen";
    EXPECT_LT(left.x, kW * 0.4f) << "the turned child sits at world -x";
}

TEST_F(WorldRendererTest, InactiveObjectsAndTheirChildrenAreNotDrawn) {
    GameObject& parent = box("Parent", {0.0f, 0.5f, 4.7f}, kRed);
    box("Child", {0.0f, 0.0f, 3.0f}, kGreen, &parent);
    frame();
    EXPECT_GT(find(kGreen).count, 0);
    parent.setActive(false);
    frame();
    EXPECT_EQ(find(kRed).count, 0);
    EXPECT_EQ(find(kGreen).count, 0);
}

// A whole upload the first time, then only the changed rectangles, and nothing at all in a
// frame without paint; what was painted shows on the ground.
TEST_F(WorldRendererTest, PaintUploadsOnlyWhatChanged) {
    constexpr int kTexels = 128;
    GameObject& ground = scene_.createObject("Ground");
    ground.setPosition({0.0f, -0.05f, 4.7f});
    ground.addComponent<Renderer>(MeshShape::Box, Color{1, 1, 1, 1});
    ground.addComponent<BoxCollider>(Vec3{20.0f, 0.1f, 20.0f});
    PaintCanvas& canvas =
        ground.addComponent<PaintCanvas>(kTexels, kTexels, Vec2{20.0f, 20.0f}, Color{0.5f, 0.5f, 0.5f, 1});
    constexpr std::size_t kFull = kTexels * kTexels * 4;

    frame();
    EXPECT_EQ(world_->uploadedBytes(), kFull);
    EXPECT_EQ(world_->fullCanvasBytes(), kFull);
    EXPECT_EQ(find(kRed).count, 0);

    frame();
    EXPECT_EQ(world_->uploadedBytes(), 0u) << "nothing changed, nothing sent";

    // Two stamps far apart: two small rectangles, not the span between them.
    canvas.paint({kRed, 0.03f, 1.0f}, {&ground, {-1.5f, 0.0f, 4.7f}});
    canvas.paint({kRed, 0.03f, 1.0f}, {&ground, {1.5f, 0.0f, 4.7f}});
    std::size_t expected = 0;
    for (int i = 0; i < canvas.dirtyRectCount(); ++i) {
        const TexelRect& r = canvas.dirtyRectAt(i);
        expected += static_cast<std::size_t>((r.x1 - r.x0) * (r.y1 - r.y0)) * 4;
    }
    frame();
    EXPECT_EQ(world_->uploadedBytes(), expected);
    EXPECT_LT(world_->uploadedBytes(), kFull / 20);
    const Centroid paint = find(kRed);
    EXPECT_GT(paint.count, 10) << "the paint is on the ground";
    EXPECT_NEAR(paint.x, kW * 0.5f, 4.0f) << "both stamps show, either side of the centre";

    frame();
    EXPECT_EQ(world_->uploadedBytes(), 0u);
    canvas.clear();
    frame();
    EXPECT_EQ(world_->uploadedBytes(), kFull);
    EXPECT_EQ(find(kRed).count, 0) << "cleared paint is gone from the screen";
}

// The screenshot reads GL's bottom-up rows and must store them top row first, as a PNG wants.
TEST_F(WorldRendererTest, ScreenshotKeepsTheTopOfTheScreenOnTop) {
    box("Far", {0.0f, 0.5f, 9.0f}, kRed);  // far away: the top half of the screen
    frame();
    ASSERT_GT(find(kRed).y, kH * 0.5f);
    Screenshot shot;
    shot.capture(kW, kH);
    ASSERT_EQ(shot.width(), kW);
    int top = 0, bottom = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint8_t* p = &shot.rgb()[static_cast<std::size_t>((y * kW + x) * 3)];
            if (p[0] > 90 && p[1] < 90 && p[2] < 90) (y < kH / 2 ? top : bottom)++;
        }
    EXPECT_GT(top, 20);
    EXPECT_EQ(bottom, 0);
}


// The player's mark: a white ring round the pawn and an arrow ahead of it, so what is drawn
// leans the way the pawn heads; nothing of it while the pawn is out, or when no pawn is marked.
TEST_F(WorldRendererTest, ThePlayersMarkRingsThePawnAndPointsWhereItHeads) {
    // Where the camera looks, so the mark is large on screen.
    GameObject& pawn = scene_.createObject("Pawn");
    pawn.setPosition({0.0f, 0.5f, -0.2f});
    // The box round every pixel that is not the clear colour: the white faces and dark edges.
    struct Extent {
        int count = 0, left = kW, right = -1, bottom = kH, top = -1;
    };
    const auto marked = [&] {
        Extent e;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto& p = pixels_[static_cast<std::size_t>(y * kW + x)];
                if (std::abs(p[0] - 43) + std::abs(p[1] - 51) + std::abs(p[2] - 69) < 24) continue;
                ++e.count;
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.bottom = std::min(e.bottom, y), e.top = std::max(e.top, y);
            }
        return e;
    };
    frame();
    EXPECT_EQ(marked().count, 0) << "no pawn marked";
    world_->markPlayer(&pawn);
    // Turned as the game turns a pawn: before, the arrow pointed a quarter turn off the way
    // the pawn went, as the pawn's model faces its local -x.
    auto& controller = pawn.addComponent<PlayerController>();
    Extent heading[4];  // +z, +x, -z, -x
    const Vec3 directions[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        controller.ForwardAngle = 90.0f * static_cast<float>(i);  // already turned that way
        controller.SetRotation(directions[i]);
        frame();
        heading[i] = marked();
        ASSERT_GT(heading[i].count, 200) << "heading " << 90 * i;
    }
    // The ring stays where it is; the arrow sticks out on the side the pawn heads to.
    EXPECT_GT(heading[0].top, heading[2].top + 3) << "heading +z: the arrow is further up the screen";
    EXPECT_LT(heading[2].bottom, heading[0].bottom - 3) << "heading -z: the arrow is nearer the bottom";
    EXPECT_GT(heading[1].right, heading[3].right + 3) << "heading +x: the arrow is to the right";
    EXPECT_LT(heading[3].left, heading[1].left - 3) << "heading -x: the arrow is to the left";
    pawn.setActive(false);
    frame();
    EXPECT_EQ(marked().count, 0) << "an eliminated pawn has no mark";
}

}  // namespace
}  // namespace hl
