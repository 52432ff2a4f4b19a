// Transforms: how a child's world position and angles follow its parent, the Euler order, and
// angle wrapping.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Rotation.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "support/TestScene.h"

namespace hl {
namespace {

constexpr float kTol = 1e-4f;

::testing::AssertionResult near(Vec3 got, Vec3 want, float tol = kTol) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// Angles compared on the circle: 359.9999 and 0 are neighbours.
float angleGap(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::fmin(d, 360.0f - d);
}

::testing::AssertionResult nearAngles(Vec3 got, Vec3 want, float tol = 1e-3f) {
    if (angleGap(got.x, want.x) <= tol && angleGap(got.y, want.y) <= tol && angleGap(got.z, want.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

class TransformTest : public ::testing::Test {
protected:
    TransformTest() {
        parent.setPosition({1.0f, 0.5f, 2.0f});
        parent.setLocalEulerAngles({0.0f, 90.0f, 0.0f});
        parent.setLocalScale({0.2f, 1.0f, 0.3f});
    }

    TestScene t;
    GameObject& parent = t.scene.createObject("Parent");
    GameObject& child = t.scene.createObject("Child", &parent);
};

// The parent's scale acts along the parent's own axes, before its rotation: a yaw of 90 turns
// local +x to world -z and local +z to world +x.
TEST_F(TransformTest, ChildWorldPositionFollowsParentPositionYawAndScale) {
    struct Case {
        Vec3 local;
        Vec3 world;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 2.0f}},
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.8f}},
        {{0.0f, 0.0f, 1.0f}, {1.3f, 0.5f, 2.0f}},
        {{0.0f, 2.0f, 0.0f}, {1.0f, 2.5f, 2.0f}},
        {{-5.0f, 1.0f, 10.0f}, {4.0f, 1.5f, 3.0f}},
    };
    for (const Case& c : cases) {
        child.setLocalPosition(c.local);
        EXPECT_TRUE(near(child.position(), c.world)) << "local " << c.local.x << "," << c.local.y << "," << c.local.z;
        EXPECT_TRUE(near(parent.transformPoint(c.local), c.world));
    }
}

TEST_F(TransformTest, GrandchildComposesEveryLevel) {
    child.setLocalPosition({1.0f, 0.0f, 0.0f});
    child.setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    child.setLocalScale({2.0f, 2.0f, 2.0f});
    GameObject& grandchild = t.scene.createObject("Grandchild", &child);
    grandchild.setLocalPosition({0.0f, 0.0f, 1.0f});
    // (0,0,1) -> child scale (0,0,2) -> child yaw (2,0,0) -> parent scale (0.4,0,0)
    // -> parent yaw (0,0,-0.4) -> plus the child's world position (1,0.5,1.8).
    EXPECT_TRUE(near(grandchild.position(), {1.0f, 0.5f, 1.4f}));
    EXPECT_TRUE(nearAngles(grandchild.eulerAngles(), {0.0f, 180.0f, 0.0f}));
    const Vec3 s = grandchild.lossyScale();
    EXPECT_TRUE(near(s, {0.4f, 2.0f, 0.6f}));
}

// Nothing is cached: moving or turning the parent moves the child with it.
TEST_F(TransformTest, ChildFollowsWhenTheParentMovesAndTurns) {
    child.setLocalPosition({1.0f, 0.0f, 0.0f});
    parent.setPosition({-2.0f, 0.0f, 4.0f});
    EXPECT_TRUE(near(child.position(), {-2.0f, 0.0f, 3.8f}));
    parent.setLocalEulerAngles({0.0f, 180.0f, 0.0f});
    EXPECT_TRUE(near(child.position(), {-2.2f, 0.0f, 4.0f}));
    parent.setLocalScale({1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(near(child.position(), {-3.0f, 0.0f, 4.0f}));
}

TEST_F(TransformTest, SettingAChildsWorldPositionRoundTrips) {
    const Vec3 targets[] = {{1.0f, 0.5f, 1.8f}, {3.0f, -1.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, {100.0f, 7.5f, -40.0f}};
    for (Vec3 w : targets) {
        child.setPosition(w);
        EXPECT_TRUE(near(child.position(), w, 1e-3f)) << w.x << "," << w.y << "," << w.z;
    }
    child.setPosition({1.0f, 0.5f, 1.8f});
    EXPECT_TRUE(near(child.localPosition(), {1.0f, 0.0f, 0.0f}));
}

// Placing a child follows its parent's current turn and scale, however often the parent changed
// since the child was last placed; under a flattened parent the offset alone is taken.
TEST_F(TransformTest, SettingAChildsWorldPositionFollowsTheParentsLatestTurnAndScale) {
    const struct {
        Vec3 euler, scale, local;
    } steps[] = {
        {{0.0f, 90.0f, 0.0f}, {0.2f, 1.0f, 0.3f}, {1.0f, 0.0f, 0.0f}},
        // The target lies 0.2 below the parent in z; turned half round, that is +0.2 in its own z.
        {{0.0f, 180.0f, 0.0f}, {0.2f, 1.0f, 0.3f}, {0.0f, 0.0f, 0.2f / 0.3f}},
        {{0.0f, 180.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.2f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, -0.2f}},  // singular: world minus offset
        {{0.0f, 90.0f, 0.0f}, {0.2f, 1.0f, 0.3f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& step : steps) {
        parent.setLocalEulerAngles(step.euler);
        parent.setLocalScale(step.scale);
        (void)child.position();  // a query in between must not leave anything stale
        child.setPosition({1.0f, 0.5f, 1.8f});
        EXPECT_TRUE(near(child.localPosition(), step.local, 1e-3f)) << "yaw " << step.euler.y << ", x scale " << step.scale.x;
    }
}

// The pickups' bob moves only the height: the same bits as reading the world position, changing
// y and setting it back, at every depth and under a flattened parent.
TEST_F(TransformTest, SettingOnlyTheWorldHeightLeavesTheBitsOfAWholeSet) {
    GameObject& grandchild = t.scene.createObject("Grandchild", &child);
    child.setLocalEulerAngles({10.0f, 33.0f, -5.0f});
    child.setLocalScale({1.5f, 0.7f, 2.0f});
    const Vec3 parentScales[] = {{0.2f, 1.0f, 0.3f}, {0.0f, 1.0f, 1.0f}};
    for (Vec3 scale : parentScales) {
        parent.setLocalScale(scale);
        for (GameObject* o : {&parent, &child, &grandchild}) {
            for (float y : {0.75f, -3.25f, 0.1f}) {
                o->setLocalPosition({0.3f, 0.4f, -0.7f});
                Vec3 p = o->position();
                p.y = y;
                o->setPosition(p);
                const Vec3 whole = o->localPosition();
                o->setLocalPosition({0.3f, 0.4f, -0.7f});
                o->setWorldY(y);
                EXPECT_TRUE(o->localPosition().same(whole)) << o->name() << ", y " << y << ", x scale " << scale.x;
            }
        }
    }
}

TEST_F(TransformTest, RootPositionIsItsLocalPosition) {
    parent.setPosition({5.0f, 6.0f, 7.0f});
    EXPECT_TRUE(parent.localPosition().same({5.0f, 6.0f, 7.0f}));
    EXPECT_TRUE(parent.position().same({5.0f, 6.0f, 7.0f}));
}

TEST(EulerWrapTest, LocalEulerAnglesAreStoredInZeroTo360) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {370.0f, 10.0f}, {-90.0f, 270.0f}, {360.0f, 0.0f},    {720.0f, 0.0f},    {-360.0f, 0.0f},  {0.0f, 0.0f},
        {90.0f, 90.0f},  {359.5f, 359.5f}, {-0.5f, 359.5f},   {-710.0f, 10.0f},  {1080.25f, 0.25f},
    };
    TestScene t;
    GameObject& o = t.scene.createObject("O");
    for (const Case& c : cases) {
        o.setLocalEulerAngles({c.in, c.in, c.in});
        const Vec3 e = o.localEulerAngles();
        EXPECT_EQ(e.x, c.out) << c.in;
        EXPECT_EQ(e.y, c.out) << c.in;
        EXPECT_EQ(e.z, c.out) << c.in;
    }
    // A tiny negative angle rounds to 360 in float; it must still land inside [0, 360).
    for (float tiny : {-1e-5f, -1e-6f, -1e-30f, 359.99999f, 719.99999f}) {
        o.setLocalEulerAngles({tiny, 0.0f, 0.0f});
        const float x = o.localEulerAngles().x;
        EXPECT_GE(x, 0.0f) << tiny;
        EXPECT_LT(x, 360.0f) << tiny;
        EXPECT_LE(angleGap(x, tiny), 1e-3f) << tiny;
    }
}

TEST_F(TransformTest, ChildYawAddsToParentYawWrapped) {
    struct Case {
        float parentYaw;
        float childYaw;
        float worldYaw;
    };
    const Case cases[] = {
        {300.0f, 100.0f, 40.0f}, {90.0f, 90.0f, 180.0f}, {0.0f, -30.0f, 330.0f},
        {180.0f, 180.0f, 0.0f},  {45.0f, 0.0f, 45.0f},   {270.0f, 45.0f, 315.0f},
    };
    parent.setLocalScale({1.0f, 1.0f, 1.0f});
    for (const Case& c : cases) {
        parent.setLocalEulerAngles({0.0f, c.parentYaw, 0.0f});
        child.setLocalEulerAngles({0.0f, c.childYaw, 0.0f});
        const Vec3 e = child.eulerAngles();
        EXPECT_TRUE(nearAngles(e, {0.0f, c.worldYaw, 0.0f})) << c.parentYaw << " + " << c.childYaw;
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
    }
}

TEST_F(TransformTest, SettingAChildsWorldAnglesRoundTrips) {
    child.setEulerAngles({0.0f, 30.0f, 0.0f});
    EXPECT_TRUE(nearAngles(child.eulerAngles(), {0.0f, 30.0f, 0.0f}));
    EXPECT_TRUE(nearAngles(child.localEulerAngles(), {0.0f, 300.0f, 0.0f}));

    child.setEulerAngles({20.0f, 250.0f, 10.0f});
    EXPECT_TRUE(nearAngles(child.eulerAngles(), {20.0f, 250.0f, 10.0f}));
}

// Angles already in range skip the floor; the result must still be the wrap's own bits.
TEST(EulerWrapTest, WrappingGivesTheFormulasBitsForEveryKindOfFloat) {
    // Every 4099th float bit pattern (both signs, NaN and infinities among them) and the edges.
    std::vector<float> values = {0.0f, -0.0f, 1e-45f, 359.99997f, 360.0f, 1e-30f, -1e-30f};
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4099) {
        float f;
        const auto b = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &b, sizeof f);
        values.push_back(f);
    }
    auto bitsOf = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    for (float a : values) {
        float r = a - std::floor(a / 360.0f) * 360.0f;
        if (r >= 360.0f) r = 0.0f;
        ASSERT_EQ(bitsOf(wrapDegrees(a)), bitsOf(r)) << a;
    }
}

// A tiny negative heading (a pawn closing onto a target just below 0 from just above it) would
// round onto exactly 360 by the formula; the wrap makes it 0, as it does -0.
TEST(EulerWrapTest, TinyNegativeAnglesWrapToZeroNotTo360) {
    EXPECT_EQ(wrapDegrees(-1e-6f), 0.0f);
    EXPECT_EQ(wrapDegrees(-0.0f), 0.0f);
}

// Euler angles apply z first, then x, then y: the same three angles in another order would send
// these points elsewhere.
TEST(EulerOrderTest, AnglesApplyZThenXThenY) {
    struct Case {
        Vec3 euler;
        Vec3 local;
        Vec3 world;
    };
    const Case cases[] = {
        {{90.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},   // pitch: forward tips down
        {{0.0f, 0.0f, 90.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},    // roll: right turns up
        {{0.0f, 90.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},    // yaw: forward turns right
        {{90.0f, 90.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},  // x before y
        {{0.0f, 90.0f, 90.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},   // z before y
        {{90.0f, 0.0f, 90.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},   // z before x
    };
    TestScene t;
    GameObject& o = t.scene.createObject("O");
    for (const Case& c : cases) {
        o.setLocalEulerAngles(c.euler);
        EXPECT_TRUE(near(o.transformPoint(c.local), c.world)) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        EXPECT_TRUE(nearAngles(o.eulerAngles(), c.euler));
    }
}

}  // namespace
}  // namespace hl
