// A pawn's frame: the displayed heading, the player's drag steering and its camera, the bots'
// choice of target, the bounds clamp, and the spin on the main menu.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ChildBrusher.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/UIButton.h"
#include "support/ArenaFixture.h"
#include "support/TestScene.h"

namespace hl {
namespace {

constexpr float kEps = 1e-4f;
constexpr Vec3 kCameraOffset{0.0f, 4.5f, -4.7f};

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float eps = kEps) {
    if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
        std::fabs(actual.z - expected.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

float wrap360(float a) { return a - std::floor(a / 360.0f) * 360.0f; }

// ---- Heading ---------------------------------------------------------------------------------

// A lone pawn; its scene's last frame lasted 0.01 s, so the turn limit is 6.5 degrees.
class HeadingTest : public ::testing::Test {
protected:
    HeadingTest() {
        pawn = &t.scene.createObject("Pawn").addComponent<PlayerController>();
        t.scene.begin();
        t.backend.stepFor(0.01f);
    }
    static Vec3 towards(float degrees) {
        const float rad = degrees * 3.14159265f / 180.0f;
        return {std::sin(rad), 0.0f, std::cos(rad)};
    }

    TestScene t;
    PlayerController* pawn = nullptr;
};

TEST_F(HeadingTest, TurnsAtMostTurnRateTimesDeltaTheShortWay) {
    const struct {
        const char* what;
        float from;
        Vec3 direction;
        float target;  // TargetForward
        float after;   // ForwardAngle after one frame
    } cases[] = {
        {"+x from +z", 0.0f, {1, 0, 0}, 90.0f, 6.5f},
        {"already there", 90.0f, {1, 0, 0}, 90.0f, 90.0f},
        {"already there, target negative", 270.0f, {-1, 0, 0}, -90.0f, 270.0f},
        {"small remainder is taken whole", 3.0f, {0, 0, 1}, 0.0f, 0.0f},
        {"up through 360", 350.0f, {0, 0, 1}, 0.0f, 356.5f},
        {"down toward 0", 10.0f, {0, 0, 1}, 0.0f, 3.5f},
        {"160 short way up", 200.0f, {0, 0, 1}, 0.0f, 206.5f},
        {"170 short way down", 170.0f, {0, 0, 1}, 0.0f, 163.5f},
        {"half turn to 180 goes up", 0.0f, {0, 0, -1}, 180.0f, 6.5f},
        {"half turn to -180 goes up", 0.0f, {-0.0f, 0, -1}, -180.0f, 6.5f},
        {"half turn to -90 goes up", 90.0f, {-1, 0, 0}, -90.0f, 96.5f},
        {"zero direction aims at 0", 100.0f, {0, 0, 0}, 0.0f, 93.5f},
    };
    for (const auto& c : cases) {
        pawn->ForwardAngle = c.from;
        pawn->SetRotation(c.direction);
        EXPECT_NEAR(pawn->TargetForward, c.target, kEps) << c.what;
        EXPECT_NEAR(pawn->ForwardAngle, c.after, kEps) << c.what;
        EXPECT_NEAR(pawn->gameObject().eulerAngles().y, wrap360(c.after + 90.0f), 1e-3f) << c.what;
    }
}

TEST_F(HeadingTest, From350To10ItWrapsThrough360NeverThrough180) {
    pawn->ForwardAngle = 350.0f;
    std::vector<float> seen;
    for (int frame = 0; frame < 6; ++frame) {
        pawn->SetRotation(towards(10.0f));
        seen.push_back(pawn->ForwardAngle);
    }
    const float expected[] = {356.5f, 3.0f, 9.5f, 10.0f, 10.0f, 10.0f};
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], kEps) << "frame " << i;
    EXPECT_NEAR(pawn->gameObject().eulerAngles().y, 100.0f, 1e-3f);
}

// Guards the float wrap: a - floor(a / 360) * 360 rounds to exactly 360 for a tiny negative a,
// which happens when the heading closes onto a target just below 0 from just above it.
TEST_F(HeadingTest, HeadingStaysBelow360WhenClosingOntoZeroFromAbove) {
    int landedOnZero = 0;
    for (float from : {1e-5f, 1e-4f, 0.001f, 0.01f, 0.1f, 1.0f}) {
        for (float tinyX : {-1e-7f, -1e-6f, -1e-5f}) {
            pawn->ForwardAngle = from;
            for (int frame = 0; frame < 3; ++frame) {
                pawn->SetRotation({tinyX, 0.0f, 1.0f});
                ASSERT_GE(pawn->ForwardAngle, 0.0f) << from << " " << tinyX;
                ASSERT_LT(pawn->ForwardAngle, 360.0f) << from << " " << tinyX;
                if (pawn->ForwardAngle == 0.0f) ++landedOnZero;
            }
        }
    }
    EXPECT_GT(landedOnZero, 0);  // the wrap case really was reached
}

// ---- The player's steering -------------------------------------------------------------------

// A match with the player's pawn alone at the centre of the ground, the pickups out of reach.
// No frame of the match has run.
class SteeringTest : public ::testing::Test {
protected:
    SteeringTest() {
        a.startQuietMatch();
        a.eliminateBotsExcept(0);
        a.liftPickups();
        a.place(me, 0.0f, 0.0f);
    }
    Vec3 position() const { return me.gameObject().position(); }
    void press(Vec2 at = ArenaFixture::SCREEN_CENTRE) {
        a.backend.pointerDown(at);
        a.backend.step();
    }
    void dragTo(Vec2 at) {
        a.backend.pointerMove(at);
        a.backend.step();
    }

    ArenaFixture a;
    PlayerController& me = a.player();
    const float step = 3.0f * 0.02f;  // full speed for one frame
};

TEST_F(SteeringTest, FirstFrameOfAMatchMovesInThePreviousDirectionUntouched) {
    a.backend.step();
    EXPECT_TRUE(near(position(), {step, 0.5f, 0.0f}));  // (1, 0, 0) in the first match
    EXPECT_TRUE(near(a.cameraPosition(), position() + kCameraOffset));
    // The heading spun on the menu gives way to ForwardAngle + 90: one 13-degree turn from 0.
    EXPECT_NEAR(me.ForwardAngle, 13.0f, kEps);
    EXPECT_NEAR(me.gameObject().eulerAngles().y, 103.0f, 1e-3f);

    // Steer toward +z, end the match, start the next: it sets off toward +z on its own.
    press();
    dragTo(ArenaFixture::SCREEN_CENTRE + Vec2{0.0f, 40.0f});
    a.backend.pointerUp();
    a.backend.step();
    a.h.game->gameOver(true);
    a.h.continueButton->click();
    a.startQuietMatch();
    a.eliminateBotsExcept(0);
    const Vec3 before = position();
    a.backend.step();
    EXPECT_TRUE(near(position(), before + Vec3{0.0f, 0.0f, step}));
}

TEST_F(SteeringTest, PressingStandsAndHoldingStillTurnsTheHeadingTowardZero) {
    press();
    dragTo(ArenaFixture::SCREEN_CENTRE + Vec2{30.0f, 0.0f});
    a.backend.step(10);  // heading now on +x
    ASSERT_NEAR(me.ForwardAngle, 90.0f, kEps);
    a.backend.pointerUp();
    a.backend.step();

    const Vec3 stood = position();
    press({200.0f, 500.0f});
    EXPECT_TRUE(me.direction.same({0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(near(position(), stood));
    EXPECT_TRUE(near(a.cameraPosition(), stood + kCameraOffset));
    EXPECT_NEAR(me.ForwardAngle, 77.0f, kEps);  // 13 degrees per 0.02 s frame
    for (int frame = 2; frame <= 9; ++frame) {
        a.backend.step();  // held, not moved
        EXPECT_TRUE(near(position(), stood)) << "frame " << frame;
        EXPECT_NEAR(me.ForwardAngle, std::max(90.0f - 13.0f * static_cast<float>(frame), 0.0f), kEps)
            << "frame " << frame;
    }
}

// Any drag drives at full speed along the drag; the screen's x is world x and its y world z.
TEST_F(SteeringTest, ADragOfAnyLengthDrivesAtFullSpeedAlongIt) {
    const struct {
        const char* what;
        Vec2 anchor, drag;
        Vec3 direction;  // (0, 0, 0): the pawn stands
    } cases[] = {
        {"one pixel right", {640, 360}, {1, 0}, {1, 0, 0}},
        {"one pixel up", {640, 360}, {0, 1}, {0, 0, 1}},
        {"across the screen left", {640, 360}, {-600, 0}, {-1, 0, 0}},
        {"one pixel down", {640, 360}, {0, -1}, {0, 0, -1}},
        {"diagonal", {640, 360}, {30, 40}, {0.6f, 0, 0.8f}},
        // 0.2 x 0.0001 = 2e-5 is above the 1e-5 zero threshold; 0.2 x 0.00004 is below it.
        {"a ten-thousandth of a pixel", {1, 1}, {0.0001f, 0}, {1, 0, 0}},
        {"below the threshold", {1, 1}, {0.00004f, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        a.place(me, 0.0f, 0.0f);
        press(c.anchor);
        dragTo(c.anchor + c.drag);
        const Vec3 moved = position() - Vec3{0.0f, 0.5f, 0.0f};
        EXPECT_TRUE(near(me.direction, c.direction, 1e-5f)) << c.what;
        EXPECT_TRUE(near(moved, c.direction * step, 1e-5f)) << c.what;
        EXPECT_TRUE(near(a.cameraPosition(), position() + kCameraOffset)) << c.what;
        a.backend.pointerUp();
        a.backend.step();
    }
}

TEST_F(SteeringTest, ReleaseStopsInTheSameFrameAndTheCameraStaysPut) {
    press();
    dragTo(ArenaFixture::SCREEN_CENTRE + Vec2{5.0f, 0.0f});
    a.backend.step(4);
    const Vec3 at = position();
    const Vec3 camera = a.cameraPosition();
    ASSERT_TRUE(near(at, {5 * step, 0.5f, 0.0f}));

    a.backend.pointerUp();
    a.backend.step();
    EXPECT_TRUE(at.same(position()));
    EXPECT_TRUE(camera.same(a.cameraPosition()));
    a.backend.step(10);
    EXPECT_TRUE(at.same(position()));
    EXPECT_TRUE(near(me.direction, {1, 0, 0}, 1e-6f));  // kept for the next match
}

// The four bounds are tested one after another on the moved position; the other axis still
// moves, so a pawn slides along the edge.
TEST_F(SteeringTest, TheBoundsPutThePawnBackOnTheEdgeWhileItSlidesAlong) {
    ASSERT_EQ(a.h.game->minX, -9.5f);
    ASSERT_EQ(a.h.game->maxX, 9.5f);
    ASSERT_EQ(a.h.game->minZ, -9.5f);
    ASSERT_EQ(a.h.game->maxZ, 9.5f);
    const struct {
        const char* what;
        float x, z;
        Vec2 drag;
        Vec3 expected;
    } cases[] = {
        {"below minX", -9.49f, 0.0f, {-30, 40}, {-9.5f, 0.5f, 0.8f * step}},
        {"above maxX", 9.49f, 0.0f, {30, 40}, {9.5f, 0.5f, 0.8f * step}},
        {"below minZ", 0.0f, -9.49f, {40, -30}, {0.8f * step, 0.5f, -9.5f}},
        {"above maxZ", 0.0f, 9.49f, {40, 30}, {0.8f * step, 0.5f, 9.5f}},
        {"corner", -9.49f, -9.49f, {-10, -10}, {-9.5f, 0.5f, -9.5f}},
    };
    for (const auto& c : cases) {
        press();
        a.place(me, c.x, c.z);
        dragTo(ArenaFixture::SCREEN_CENTRE + c.drag);
        EXPECT_TRUE(near(position(), c.expected, 1e-5f)) << c.what;
        a.backend.pointerUp();
        a.backend.step();
    }
}

// ---- The menu --------------------------------------------------------------------------------

TEST(MenuSpinTest, ThePlayersPawnSpinsAtNinetyDegreesASecondAndBotsStand) {
    ArenaFixture a;
    ASSERT_EQ(a.h.game->gameState, GameStates::MAIN_MENU);
    GameObject& me = a.player().gameObject();
    const float yaw = me.localEulerAngles().y;
    std::vector<Vec3> botPlaces, botAngles;
    for (int id = 1; id <= 6; ++id) {
        botPlaces.push_back(a.pawn(id).gameObject().position());
        botAngles.push_back(a.pawn(id).gameObject().eulerAngles());
    }
    const Vec3 place = me.position();

    a.backend.step(10);
    EXPECT_NEAR(me.localEulerAngles().y, wrap360(yaw + 18.0f), 1e-3f);
    a.backend.step(200);  // 378 degrees in all: once round and on
    EXPECT_NEAR(me.localEulerAngles().y, wrap360(yaw + 378.0f), 1e-2f);
    EXPECT_EQ(me.localEulerAngles().x, 0.0f);
    EXPECT_EQ(me.localEulerAngles().z, 0.0f);
    EXPECT_TRUE(place.same(me.position()));
    for (int id = 1; id <= 6; ++id) {
        EXPECT_TRUE(botPlaces[static_cast<std::size_t>(id - 1)].same(a.pawn(id).gameObject().position())) << id;
        EXPECT_TRUE(botAngles[static_cast<std::size_t>(id - 1)].same(a.pawn(id).gameObject().eulerAngles())) << id;
    }
}

// ---- Bots ------------------------------------------------------------------------------------

// The first seed whose first integer draw from [1, 11) is r.
std::uint64_t seedDrawing(int r) {
    for (std::uint64_t seed = 1;; ++seed) {
        Random probe(seed);
        if (probe.range(1, 11) == r) return seed;
    }
}

// Bot 1 alone with the player's pawn, which stands in a far corner. A test puts the bot and
// the pickups where it wants them and decides the bot's draw: the bot's choice of target is
// then the only draw of the frame, and a copy of the generator tells what it drew.
class BotTargetTest : public ::testing::Test {
protected:
    BotTargetTest() {
        a.startQuietMatch();
        a.eliminateBotsExcept(1);
        a.tap();
        a.backend.step();
        a.place(a.player(), -8.0f, 8.0f);
        a.putAllPickups(9.0f, 9.0f);
    }
    // Seeds the scene's generator so the bot's next draw is r; returns a copy in the same state.
    Random drawNext(int r) {
        const std::uint64_t seed = seedDrawing(r);
        a.scene.random().setSeed(seed);
        Random probe(seed);
        probe.range(1, 11);
        return probe;
    }
    // Where getRandomPositionOnMap will put the target, drawn from `probe`.
    Vec3 randomPoint(Random& probe) const {
        const float x = probe.range(a.h.game->minX, a.h.game->maxX);
        const float z = probe.range(a.h.game->minZ, a.h.game->maxZ);
        return {x, 0.5f, z};
    }

    ArenaFixture a;
    PlayerController& bot = a.pawn(1);
};

TEST_F(BotTargetTest, ANewTargetIsTheNearestPickupForDrawsUpTo3OrWhenCloserThan3) {
    const Vec3 at{-2.0f, 0.5f, -2.0f};
    const struct {
        const char* what;
        int r;
        Vec3 nearest;  // the other five pickups stand at (9, 0.5, 9)
        bool toPickup;
    } cases[] = {
        {"r 1, across the ground", 1, {8.0f, 0.5f, 8.0f}, true},
        {"r 3, across the ground", 3, {8.0f, 0.5f, 8.0f}, true},
        {"r 4, across the ground", 4, {8.0f, 0.5f, 8.0f}, false},
        {"r 10, across the ground", 10, {8.0f, 0.5f, 8.0f}, false},
        {"r 4, 2.9 away", 4, {0.9f, 0.5f, -2.0f}, true},
        {"r 10, 2.9 away", 10, {0.9f, 0.5f, -2.0f}, true},
        {"r 4, 3 away", 4, {1.0f, 0.5f, -2.0f}, false},
    };
    for (const auto& c : cases) {
        bot.gameObject().setPosition(at);
        bot.targetPos = {};
        a.putAllPickups(9.0f, 9.0f);
        a.h.bonuses->bonusList.back()->gameObject().setPosition(c.nearest);  // not the first listed
        Random probe = drawNext(c.r);
        a.backend.step();
        const Vec3 expected = c.toPickup ? c.nearest : randomPoint(probe);
        EXPECT_TRUE(bot.targetPos.same(expected)) << c.what << ": target (" << bot.targetPos.x << ", "
                                                  << bot.targetPos.y << ", " << bot.targetPos.z << ")";
        // It sets off toward the new target at once.
        const Vec3 heading = (expected - at).normalized();
        EXPECT_TRUE(near(bot.gameObject().position(), at + Vec3{heading.x, 0.0f, heading.z} * 0.06f)) << c.what;
    }
}

TEST_F(BotTargetTest, ABotRetargetsWithinOneTenthOfItsTargetAndKeepsGoingBeyond) {
    const Vec3 nearest{8.0f, 0.5f, 8.0f};
    const struct {
        float targetX;  // the bot stands at (0, 0.5, 5); its target is on the same line
        bool retargets;
    } cases[] = {{0.1f, true}, {0.1001f, false}, {-0.1f, true}, {0.05f, true}, {3.0f, false}};
    for (const auto& c : cases) {
        bot.gameObject().setPosition({0.0f, 0.5f, 5.0f});
        const Vec3 target{c.targetX, 0.5f, 5.0f};
        bot.targetPos = target;
        a.putAllPickups(9.0f, 9.0f);
        a.h.bonuses->bonusList.back()->gameObject().setPosition(nearest);
        drawNext(1);  // a retarget goes to the nearest pickup
        a.backend.step();
        EXPECT_TRUE(bot.targetPos.same(c.retargets ? nearest : target)) << "target x " << c.targetX;
    }
}

// A step longer than 0.2 could carry a bot across its target and back for ever; it must still
// reach it and go on to another.
TEST_F(BotTargetTest, ABotWhoseStepIsLongerThanTheArrivalStillReachesItsTarget) {
    const struct {
        bool speedUp;
        float frameTime, targetX;  // the bot stands at (0, 0.5, 5)
    } cases[] = {
        {true, 1.0f / 20.0f, 0.11f},   // a step of 0.225
        {false, 1.0f / 10.0f, 0.12f},  // 0.3
        {false, 0.25f, 0.4f},          // 0.75, the longest step a frame is given
    };
    for (const auto& c : cases) {
        a.backend.setFrameTime(c.frameTime);
        bot.bonus_speed_timer = c.speedUp ? 60.0f : -1.0f;
        bot.gameObject().setPosition({0.0f, 0.5f, 5.0f});
        const Vec3 target{c.targetX, 0.5f, 5.0f};
        bot.targetPos = target;
        a.backend.step(4);
        EXPECT_FALSE(bot.targetPos.same(target)) << (c.speedUp ? "sped up" : "base speed") << " at " << c.frameTime << " s a frame";
    }
}

// The bots are copies of the player's pawn made at scene start; each must paint with its own
// side brushes, or their claims would go to the player's id.
TEST(BotMatchTest, EachBotIsACopyWithItsOwnSideBrushes) {
    ArenaFixture a;
    const PlayerController& me = a.player();
    EXPECT_TRUE(me.isMyPlayer);
    EXPECT_EQ(me.c1->p, &me);
    for (int id = 1; id <= 6; ++id) {
        const PlayerController& bot = a.pawn(id);
        EXPECT_NE(&bot, &me);
        EXPECT_FALSE(bot.isMyPlayer) << id;
        for (const ChildBrusher* side : {bot.c1, bot.c2}) {
            ASSERT_NE(side, nullptr) << id;
            EXPECT_EQ(side->gameObject().parent(), &bot.gameObject()) << id;
            EXPECT_EQ(side->p, &bot) << id;
        }
    }
}

TEST(BotMatchTest, EveryBotChoosesATargetInItsFirstFrameOfEveryMatch) {
    ArenaFixture a;
    for (int match = 1; match <= 2; ++match) {
        a.startQuietMatch();
        for (int id = 1; id <= 6; ++id) EXPECT_TRUE(a.pawn(id).targetPos.same({})) << "match " << match << " bot " << id;
        a.backend.step();
        for (int id = 1; id <= 6; ++id) {
            const Vec3 t = a.pawn(id).targetPos;
            EXPECT_EQ(t.y, 0.5f) << "match " << match << " bot " << id;
            EXPECT_TRUE(t.x >= -9.5f && t.x <= 9.5f && t.z >= -9.5f && t.z <= 9.5f) << "match " << match;
        }
        // A target far from where the bot will stand: only the next match start can drop it.
        for (int id = 1; id <= 6; ++id) a.pawn(id).targetPos = {7.0f, 0.5f, 7.0f};
        a.h.game->gameOver(true);
        a.h.continueButton->click();
    }
}

}  // namespace
}  // namespace hl
