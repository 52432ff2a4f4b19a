// Straight-down ray casts: which box a pawn or a brush stands on.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/BoxCollider.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "support/TestScene.h"

namespace hl {
namespace {

class RaycastTest : public ::testing::Test {
protected:
    GameObject& box(const std::string& name, Vec3 position, Vec3 size, GameObject* parent = nullptr) {
        GameObject& o = t.scene.createObject(name, parent);
        o.setPosition(position);
        o.addComponent<BoxCollider>(size);
        return o;
    }
    // Name of the object hit from `origin`, or "" for a miss.
    std::string hitName(Vec3 origin) const {
        const std::optional<RayHit> hit = t.scene.raycastDown(origin);
        return hit ? hit->object->name() : std::string();
    }

    TestScene t;
};

// A ground 20 x 20 with its top at 0.5, a crate on it (top 1.5) and a plate floating above the
// crate (top 5.1).
class StackedBoxesTest : public RaycastTest {
protected:
    StackedBoxesTest() { t.scene.begin(); }

    GameObject& ground = box("Ground", {0.0f, 0.0f, 0.0f}, {20.0f, 1.0f, 20.0f});
    GameObject& crate = box("Crate", {2.0f, 1.0f, 2.0f}, {1.0f, 1.0f, 1.0f});
    GameObject& plate = box("Plate", {2.0f, 5.0f, 2.0f}, {1.0f, 0.2f, 1.0f});
};

TEST_F(StackedBoxesTest, HitsTheHighestTopAtOrBelowTheOrigin) {
    struct Case {
        Vec3 origin;
        const char* hit;  // "" for a miss
        float top;
    };
    const Case cases[] = {
        {{2.0f, 10.0f, 2.0f}, "Plate", 5.1f},
        {{2.0f, 3.0f, 2.0f}, "Crate", 1.5f},     // the plate is above the origin
        {{2.0f, 5.05f, 2.0f}, "Crate", 1.5f},    // starts inside the plate: ignores it
        {{2.0f, 1.5f, 2.0f}, "Crate", 1.5f},     // exactly on the crate's top
        {{2.0f, 1.2f, 2.0f}, "Ground", 0.5f},    // inside the crate
        {{-5.0f, 3.0f, -5.0f}, "Ground", 0.5f},  // beside the crate
        {{2.5f, 3.0f, 1.5f}, "Crate", 1.5f},     // corner of the crate's footprint
        {{2.51f, 3.0f, 2.0f}, "Ground", 0.5f},   // just off the crate
        {{10.0f, 3.0f, -10.0f}, "Ground", 0.5f}, // corner of the ground
        {{10.01f, 3.0f, 0.0f}, "", 0.0f},        // just off the ground
        {{0.0f, 3.0f, -30.0f}, "", 0.0f},
        {{0.0f, -1.0f, 0.0f}, "", 0.0f},         // below everything
    };
    for (const Case& c : cases) {
        const std::optional<RayHit> hit = t.scene.raycastDown(c.origin);
        const std::string where = std::to_string(c.origin.x) + "," + std::to_string(c.origin.y) + "," +
                                  std::to_string(c.origin.z);
        if (std::string(c.hit).empty()) {
            EXPECT_FALSE(hit.has_value()) << where << " hit " << hit->object->name();
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << where;
        EXPECT_EQ(hit->object->name(), c.hit) << where;
        EXPECT_FLOAT_EQ(hit->point.y, c.top) << where;
        EXPECT_EQ(hit->point.x, c.origin.x) << where;
        EXPECT_EQ(hit->point.z, c.origin.z) << where;
    }
}

TEST_F(StackedBoxesTest, InactiveCollidersAreNotHitUntilActiveAgain) {
    const Vec3 above{2.0f, 3.0f, 2.0f};
    crate.setActive(false);
    EXPECT_EQ(hitName(above), "Ground");
    crate.setActive(true);
    EXPECT_EQ(hitName(above), "Crate");

    // An inactive parent hides its child's collider too.
    GameObject& holder = t.scene.createObject("Holder");
    box("Step", {-4.0f, 2.0f, -4.0f}, {1.0f, 1.0f, 1.0f}, &holder);
    EXPECT_EQ(hitName({-4.0f, 5.0f, -4.0f}), "Step");
    holder.setActive(false);
    EXPECT_EQ(hitName({-4.0f, 5.0f, -4.0f}), "Ground");
}

TEST_F(StackedBoxesTest, DestroyedCollidersAreNotHitFromTheMomentOfDestroy) {
    const Vec3 above{2.0f, 3.0f, 2.0f};
    t.scene.destroy(crate);
    EXPECT_EQ(hitName(above), "Ground");  // still in the scene until the frame ends
    t.backend.step();
    EXPECT_EQ(hitName(above), "Ground");
    EXPECT_EQ(hitName({2.0f, 10.0f, 2.0f}), "Plate");
}

TEST_F(RaycastTest, ColliderOfAnObjectBuiltInactiveIsHitOnceActivated) {
    t.scene.begin();
    GameObject& o = t.scene.createObject("Late");
    o.setActive(false);
    o.addComponent<BoxCollider>(Vec3{2.0f, 2.0f, 2.0f});
    EXPECT_EQ(hitName({0.0f, 5.0f, 0.0f}), "");
    o.setActive(true);
    EXPECT_EQ(hitName({0.0f, 5.0f, 0.0f}), "Late");
}

// The world box is the object's world position plus the scaled centre, sized by the lossy scale.
TEST_F(RaycastTest, WorldBoxFollowsParentScaleAndCentre) {
    GameObject& parent = t.scene.createObject("Parent");
    parent.setPosition({10.0f, 0.0f, 0.0f});
    parent.setLocalScale({2.0f, 3.0f, 1.0f});
    GameObject& child = t.scene.createObject("Child", &parent);
    child.setLocalPosition({1.0f, 0.0f, 0.0f});  // world (12, 0, 0)
    child.addComponent<BoxCollider>(Vec3{1.0f, 1.0f, 1.0f}, Vec3{0.0f, 0.5f, 0.0f});
    t.scene.begin();
    // Footprint x 11..13, z -0.5..0.5; centre y 1.5, half height 1.5, top 3.
    const std::optional<RayHit> hit = t.scene.raycastDown({12.9f, 10.0f, 0.4f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &child);
    EXPECT_FLOAT_EQ(hit->point.y, 3.0f);
    EXPECT_EQ(hitName({13.1f, 10.0f, 0.0f}), "");
    EXPECT_EQ(hitName({12.0f, 10.0f, 0.6f}), "");
    EXPECT_EQ(hitName({12.0f, 2.9f, 0.0f}), "");  // inside
}

TEST_F(RaycastTest, CopiedColliderIsHitToo) {
    GameObject& pickup = box("Pickup", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    t.scene.begin();
    GameObject& copy = t.scene.instantiate(pickup);
    copy.setPosition({5.0f, 0.0f, 5.0f});
    EXPECT_EQ(t.scene.raycastDown({5.0f, 3.0f, 5.0f})->object, &copy);
    EXPECT_EQ(t.scene.raycastDown({0.0f, 3.0f, 0.0f})->object, &pickup);
}

}  // namespace
}  // namespace hl
