#include "platform/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/MemoryKeyValueStore.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

constexpr float kFromY = 1.0f;
constexpr float kToY = 5.0f;
constexpr float kSeconds = 2.0f;

class TweensTest : public ::testing::Test {
protected:
    TweensTest() { pickup.setPosition({3.0f, kFromY, -4.0f}); }

    CaptureLog log;
    MemoryKeyValueStore store;
    Scene scene{{&log, &store, 1}};
    GameObject& pickup = scene.createObject("Pickup");
    Tweens tweens;
};

// Ease in-out sine over one leg: slow at both ends, half way at the middle, then back.
TEST_F(TweensTest, YoyoFollowsTheEasedCurve) {
    const float quarter = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> / 4);  // ~0.146
    struct Case { float time; float eased; };
    const Case cases[] = {
        {0.0f, 0.0f}, {0.5f, quarter}, {1.0f, 0.5f}, {2.0f, 1.0f}, {3.0f, 0.5f},
        {3.5f, quarter}, {4.0f, 0.0f}, {5.0f, 0.5f}, {6.0f, 1.0f}, {402.0f, 1.0f},
    };
    for (const Case& c : cases) {
        pickup.setPosition({3.0f, kFromY, -4.0f});
        Tweens fresh;
        fresh.moveYLoop(pickup, kToY, kSeconds);
        fresh.update(c.time);
        const Vec3 p = pickup.position();
        EXPECT_NEAR(p.y, kFromY + (kToY - kFromY) * c.eased, 1e-4f) << "t=" << c.time;
        EXPECT_EQ(p.x, 3.0f) << "t=" << c.time;
        EXPECT_EQ(p.z, -4.0f) << "t=" << c.time;
    }
}

TEST_F(TweensTest, FrameByFrameReachesTargetAndComesBack) {
    tweens.moveYLoop(pickup, kToY, kSeconds);
    for (int i = 0; i < 120; ++i) tweens.update(1.0f / 60.0f);
    EXPECT_NEAR(pickup.position().y, kToY, 1e-3f);
    for (int i = 0; i < 120; ++i) tweens.update(1.0f / 60.0f);
    EXPECT_NEAR(pickup.position().y, kFromY, 1e-3f);
}

// Starts from wherever the object is in the world, also under a moved parent.
TEST_F(TweensTest, StartsFromTheCurrentWorldHeight) {
    GameObject& holder = scene.createObject("Holder");
    holder.setPosition({0.0f, 10.0f, 0.0f});
    GameObject& child = scene.createObject("Gem", &holder);
    child.setLocalPosition({1.0f, 2.0f, 0.0f});
    tweens.moveYLoop(child, 20.0f, 1.0f);
    tweens.update(0.5f);
    EXPECT_NEAR(child.position().y, 16.0f, 1e-4f);  // half way from 12 to 20
    tweens.update(1.5f);
    EXPECT_NEAR(child.position().y, 12.0f, 1e-4f);
    EXPECT_NEAR(child.position().x, 1.0f, 1e-5f);
}

TEST_F(TweensTest, KillForRemovesOnlyThatObjectsTweens) {
    GameObject& other = scene.createObject("Other");
    tweens.moveYLoop(pickup, kToY, kSeconds);
    tweens.moveYLoop(other, 9.0f, 1.0f);
    tweens.moveYLoop(pickup, 7.0f, 3.0f);
    ASSERT_EQ(tweens.count(), 3u);

    tweens.killFor(&pickup);
    EXPECT_EQ(tweens.count(), 1u);
    tweens.update(1.0f);
    EXPECT_EQ(pickup.position().y, kFromY);
    EXPECT_NEAR(other.position().y, 9.0f, 1e-4f);

    tweens.killFor(&pickup);  // nothing left of it: harmless
    EXPECT_EQ(tweens.count(), 1u);
}

// A hidden pickup is left alone, but its loop keeps time so it reappears in step.
TEST_F(TweensTest, InactiveObjectIsNotMovedButTimeRuns) {
    GameObject& holder = scene.createObject("Holder");
    GameObject& gem = scene.createObject("Gem", &holder);
    gem.setPosition({0.0f, kFromY, 0.0f});
    tweens.moveYLoop(gem, kToY, kSeconds);
    holder.setActive(false);  // inactive in the hierarchy through its parent
    tweens.update(1.0f);
    EXPECT_EQ(gem.position().y, kFromY);
    holder.setActive(true);
    tweens.update(1.0f);
    EXPECT_NEAR(gem.position().y, kToY, 1e-4f);
}

// Guards the wrap of the loop clock: an hour of 60 fps frames must stay on the curve.
TEST_F(TweensTest, StaysInPhaseOverAnHour) {
    tweens.moveYLoop(pickup, kToY, kSeconds);
    const int frames = 60 * 3600 + 60;  // one hour and one second: half way up
    for (int i = 0; i < frames; ++i) tweens.update(1.0f / 60.0f);
    EXPECT_NEAR(pickup.position().y, kFromY + (kToY - kFromY) * 0.5f, 0.05f);
}

}  // namespace
}  // namespace hl
