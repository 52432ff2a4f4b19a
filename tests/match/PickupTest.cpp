// Pickups: six on the ground at all times, two of each kind; reach, collection order, the
// effects and their timers, the splash, replacements and the nearest-pickup query. Pawns are
// held still and put where a case needs them; frames of 1/8 s keep timer sums exact.
#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ChildBrusher.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "services/ConfigManager.h"
#include "support/FlowFixture.h"

namespace hl {
namespace {

// Has to equal the frame length the fixture's backend steps by, because tests divide seconds by it
// to get a number of frames: 5 s is 40 frames, 7 s is 56.
constexpr float kFrame = 0.125f;

// This is the live list, not a copy. A collection takes an entry out and puts the replacement at
// the back, so an index may mean another pickup after a step.
std::vector<Bonus*>& pickups(FlowFixture& f) { return f.h.bonuses->bonusList; }

// Goes by list order. Since a replacement is listed last, a call made after a collection finds the
// other pickup of that kind, not the one just replaced.
Bonus& firstOf(FlowFixture& f, BonusType kind) {
    for (Bonus* b : pickups(f))
        if (b->bonusType == kind) return *b;
    throw std::logic_error("no pickup of that kind");
}

// The enum value is used as the index, so this holds only while the kinds are numbered 0 to 2; a
// further kind would write past the array.
std::array<int, 3> kindCounts(FlowFixture& f) {
    std::array<int, 3> n{};
    for (const Bonus* b : pickups(f)) ++n[static_cast<std::size_t>(b->bonusType)];
    return n;
}

// A collected pickup's objects come back as its replacement, so collection shows as the
// pickup at that spot being gone, not as an object leaving the list.
bool pickupAt(FlowFixture& f, Vec3 at) {
    return std::any_of(pickups(f).begin(), pickups(f).end(), [&](const Bonus* b) { return b->gameObject().position().same(at); });
}

void place(PlayerController& p, Vec3 at) { p.gameObject().setPosition(at); }
void place(Bonus& b, Vec3 at) { b.gameObject().setPosition(at); }

// A match with every pawn still and the pickups parked along z = +6.
struct PickupMatch : ::testing::Test {
    // The match has to be running before the pawns are frozen. The member f, although declared
    // below, is already constructed when this body runs, and each test gets its own.
    PickupMatch() {
        f.start();
        f.freeze();
    }
    PlayerController& me() { return f.pawn(999); }
    FlowFixture f;
};

// ---------------------------------------------------------------------------------------------

struct Look {
    BonusType kind;
    Color color;
    const char* label;
    bool spheres;
};

// The looks table is in list order as well, so comparing entry by entry checks the order of kinds
// together with colour, label and spheres.
TEST(Pickups, StartUpSpawnsSixInKindOrderEachWithItsLookAndBobbing) {
    FlowFixture f;
    const std::vector<Look> looks = {{BonusType::SCALE_UP, {0, 1, 0, 1}, "Scale Up", false},
                                     {BonusType::SCALE_UP, {0, 1, 0, 1}, "Scale Up", false},
                                     {BonusType::SPEED_UP, {1, 0, 0, 1}, "Speed Up", false},
                                     {BonusType::SPEED_UP, {1, 0, 0, 1}, "Speed Up", false},
                                     {BonusType::TRIPLE_UP, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, "Triple Up", true},
                                     {BonusType::TRIPLE_UP, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, "Triple Up", true}};
    // An assertion rather than an expectation, because the loop below indexes the list by the size
    // of the table.
    ASSERT_EQ(pickups(f).size(), looks.size());
    for (std::size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE("pickup " + std::to_string(i));
        const Bonus& b = *pickups(f)[i];
        EXPECT_EQ(b.bonusType, looks[i].kind);
        EXPECT_EQ(b.bonus3dModel->getComponent<Renderer>()->color, looks[i].color);
        EXPECT_EQ(b.bonusDescriptionText->text, looks[i].label);
        EXPECT_EQ(b.triple_sphere_1->activeSelf(), looks[i].spheres);
        EXPECT_EQ(b.triple_sphere_2->activeSelf(), looks[i].spheres);
        const Vec3 p = b.gameObject().position();
        EXPECT_EQ(p.y, 0.5f);
        EXPECT_TRUE(p.x >= -9.5f && p.x <= 9.5f && p.z >= -9.5f && p.z <= 9.5f);
    }
    // Each model rises to 0.75 over a second and comes back; the pickup itself stays put.
    const std::vector<std::pair<int, float>> heights = {{4, -1.0f}, {8, 0.75f}, {16, 0.5f}, {24, 0.75f}};
    // The table holds frame numbers counted from the start, so each round steps only the
    // difference: 4, 4, 8 and 8 frames. At eight frames a second these are the moments 0.5, 1, 2
    // and 3 s.
    int frames = 0;
    for (const auto& [at, y] : heights) {
        f.backend.step(at - frames);
        frames = at;
        for (const Bonus* b : pickups(f)) {
            const float modelY = b->bonus3dModel->position().y;
            // A negative height marks the sample taken on the way up. Only a range is asked for
            // there, so the test doesn't depend on the exact easing curve.
            if (y < 0)
                EXPECT_TRUE(modelY > 0.51f && modelY < 0.74f) << modelY << " after " << at << " frames";
            else
                EXPECT_NEAR(modelY, y, 1e-4f) << "after " << at << " frames";
            EXPECT_EQ(b->gameObject().position().y, 0.5f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reach

struct ReachCase {
    Vec3 offset;  // of the pawn from the pickup
    bool collected;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ReachCase.
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << "offset (" << c.offset.x << ", " << c.offset.y << ", " << c.offset.z << ")";
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from PickupMatch.
class PickupReach : public PickupMatch, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(PickupReach, HalfAUnitIsInReachAndAnythingFurtherIsNot) {
    // Coordinates chosen so that pickup, pawn and their distance are exact floats.
    Bonus& b = firstOf(f, BonusType::SCALE_UP);
    const Vec3 at{2.0f, 0.5f, -2.0f};
    place(b, at);
    place(me(), at + GetParam().offset);
    f.backend.step();
    EXPECT_EQ(!pickupAt(f, at), GetParam().collected);
    // A fresh draw is at least 5 s, so a timer of 5 or more right after the step means that the
    // pickup was collected in this very frame.
    EXPECT_EQ(me().bonus_scale_timer >= 5.0f, GetParam().collected) << me().bonus_scale_timer;
    // Holds in both outcomes, since the replacement joins the list in the same frame in which a
    // pickup is taken.
    EXPECT_EQ(pickups(f).size(), 6u);
}

// The diagonal cases show that reach is a straight-line distance and not a box: (0.25, 0.25) is
// about 0.354 away and counts, while (0.375, 0.375) is about 0.530 away and doesn't, though each
// axis alone is below 0.5.
INSTANTIATE_TEST_SUITE_P(Distances, PickupReach,
                         ::testing::Values(ReachCase{{0.5f, 0, 0}, true}, ReachCase{{0, 0, -0.5f}, true},
                                           ReachCase{{0.25f, 0, 0.25f}, true}, ReachCase{{0, 0, 0}, true},
                                           ReachCase{{0.5001f, 0, 0}, false}, ReachCase{{0, 0, 0.50001f}, false},
                                           ReachCase{{0.375f, 0, 0.375f}, false}));

TEST_F(PickupMatch, OfTwoInReachTheEarlierListedGoesFirstTheOtherNextFrame) {
    Bonus& scale = *pickups(f)[0];  // listed first, but further away
    Bonus& speed = *pickups(f)[2];
    const Vec3 at{-1.0f, 0.5f, 1.0f};
    place(me(), at);
    place(scale, at + Vec3{0.4f, 0, 0});
    place(speed, at + Vec3{0.1f, 0, 0});
    f.backend.step();
    // The spot is worked out again from the fixed point because the scale object has by now moved
    // on as the replacement.
    EXPECT_FALSE(pickupAt(f, at + Vec3{0.4f, 0, 0}));
    EXPECT_TRUE(pickupAt(f, at + Vec3{0.1f, 0, 0}));
    EXPECT_GE(me().bonus_scale_timer, 5.0f);
    EXPECT_LT(me().bonus_speed_timer, 0.0f);
    f.backend.step();
    EXPECT_FALSE(pickupAt(f, at + Vec3{0.1f, 0, 0}));
    EXPECT_GE(me().bonus_speed_timer, 5.0f);
    EXPECT_EQ(pickups(f).size(), 6u);
}

// Puts a living pawn right on a pickup in each phase outside a match: the menu before the first
// one, the results screen, and the menu after it.
TEST(Pickups, OnlyAMatchInProgressCollects) {
    FlowFixture f;
    Bonus& b = firstOf(f, BonusType::TRIPLE_UP);
    const Vec3 spot = b.gameObject().position();
    place(f.pawn(999), spot);
    f.backend.step(4);
    ASSERT_TRUE(pickupAt(f, spot)) << "nothing is collected in the menu";

    // After a lost match every bot is still alive, yet none collects in the menu.
    ConfigManager::REAMINING_KILL_SECONDS = 1;
    f.start();
    f.freeze();
    f.runUntil(10.0);
    ASSERT_TRUE(f.resultsShown());
    // Only the player is out, so bot 1 is alive below and the match state is the one thing left
    // that can keep it from collecting.
    ASSERT_EQ(f.eliminated(), std::vector<int>{999});
    // Read again because freezing the match has moved the pickups; the earlier spot no longer
    // holds one.
    const Vec3 parked = b.gameObject().position();
    place(f.pawn(1), parked);
    f.backend.step(4);
    ASSERT_TRUE(pickupAt(f, parked)) << "nothing is collected on the results screen";
    f.h.continueButton->click();
    f.backend.step(4);
    ASSERT_TRUE(pickupAt(f, parked)) << "nothing is collected in the menu";
}

// ---------------------------------------------------------------------------------------------
// Effects

struct EffectCase {
    BonusType kind;
    const char* name;
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class PickupEffect : public PickupMatch, public ::testing::WithParamInterface<EffectCase> {
protected:
    // A value below zero means that the effect isn't running. The final return is reached only for
    // a kind that the switch doesn't list.
    float timer() {
        switch (GetParam().kind) {
            case BonusType::SPEED_UP: return me().bonus_speed_timer;
            case BonusType::SCALE_UP: return me().bonus_scale_timer;
            case BonusType::TRIPLE_UP: return me().bonus_triple_timer;
        }
        return -1.0f;
    }
    // "on", "off", or what is inconsistent.
    std::string effect() {
        // Returns text so that a failing comparison shows the offending values. For scale, "off"
        // also needs the brush back at 0.01, so a pawn that shrank but kept a large brush is
        // reported as inconsistent.
        const PlayerController& p = me();
        switch (GetParam().kind) {
            case BonusType::SPEED_UP:
                return p.playerSpeed == 4.5f ? "on" : p.playerSpeed == 3.0f ? "off" : "speed " + std::to_string(p.playerSpeed);
            case BonusType::SCALE_UP: {
                const Vec3 s = p.gameObject().localScale();
                if (s.same({0.2f, 2.0f, 0.5f})) return "on";
                if (s.same({0.2f, 1.0f, 0.3f}) && p.brush.scale == 0.01f) return "off";
                return "scale " + std::to_string(s.y) + " brush " + std::to_string(p.brush.scale);
            }
            case BonusType::TRIPLE_UP: {
                // The two side brushes must switch together; a lone active one is neither on nor
                // off.
                const bool a = p.c1->gameObject().activeSelf();
                const bool b = p.c2->gameObject().activeSelf();
                return a && b ? "on" : !a && !b ? "off" : "one side brush";
            }
        }
        return "?";
    }
    // Pawn and pickup share one point, so the distance is zero and a single step collects. Called
    // twice in a test, it uses the other pickup of the kind the second time, as the first
    // replacement stands at the end of the list.
    void collect() {
        const Vec3 at{1.0f, 0.5f, 1.0f};
        place(me(), at);
        place(firstOf(f, GetParam().kind), at);
        f.backend.step();
        f.parkPickups();  // the replacement must not be collected by chance
    }
};

TEST_P(PickupEffect, LastsTheDrawnWholeSecondsAndEndsInTheFrameItsTimerFallsBelowZero) {
    ASSERT_EQ(effect(), "off");
    collect();
    const float drawn = timer();
    ASSERT_TRUE(drawn == 5.0f || drawn == 6.0f || drawn == 7.0f) << drawn;
    // Speed rises only in the next frame's timer step.
    EXPECT_EQ(effect(), GetParam().kind == BonusType::SPEED_UP ? "off" : "on");
    // The quotient is a whole number for each permitted draw, 40, 48 or 56, so the cast cuts
    // nothing off.
    const int frames = static_cast<int>(drawn / kFrame);
    for (int n = 1; n <= frames; ++n) {
        f.backend.step();
        ASSERT_EQ(effect(), "on") << "frame " << n << " of " << frames;
    }
    // The sum is exact: 5 less 40 times 0.125 is 0, and the loop has just seen the effect still on
    // at that value. The next frame brings the timer to -0.125, which ends it.
    EXPECT_EQ(timer(), 0.0f);
    f.backend.step();
    EXPECT_EQ(effect(), "off");
    EXPECT_LT(timer(), 0.0f);
}

// Adding the draws would leave at least 4 + 5 = 9 s on the timer, more than the longest single
// draw of 7, so the check for 5, 6 or 7 tells restarting from adding.
TEST_P(PickupEffect, CollectingAgainRestartsWithAFreshDrawInsteadOfAdding) {
    collect();
    f.backend.step(8);  // a second of the first draw is gone
    // Eight frames take one second off, and the shortest draw is 5, so no less than 4 can remain.
    ASSERT_GE(timer(), 4.0f);
    collect();
    const float drawn = timer();
    EXPECT_TRUE(drawn == 5.0f || drawn == 6.0f || drawn == 7.0f) << drawn;
    f.backend.step(static_cast<int>(drawn / kFrame));
    EXPECT_EQ(effect(), "on");
    f.backend.step();
    EXPECT_EQ(effect(), "off");
}

// The last argument makes the names part of the test names, so they have to be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PickupEffect,
                         ::testing::Values(EffectCase{BonusType::SPEED_UP, "speed"},
                                           EffectCase{BonusType::SCALE_UP, "scale"},
                                           EffectCase{BonusType::TRIPLE_UP, "triple"}),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

TEST_F(PickupMatch, TheSpeedCollectorMovesAtThreeInThePickupFrameAndFasterFromTheNext) {
    // Undoes the freeze for this one pawn, whose travelled distance is what the test measures.
    me().isMoving = true;  // heading +x, as at every first match start
    place(me(), {-5.0f, 0.5f, 0.0f});
    place(firstOf(f, BonusType::SPEED_UP), {-4.5f, 0.5f, 0.0f});
    f.backend.step();
    ASSERT_GE(me().bonus_speed_timer, 5.0f);
    f.parkPickups();
    // One frame at speed 3 covers 0.375, from -5 to -4.625, and the next at 4.5 covers 0.5625, to
    // -4.0625. These are exact floats, hence the plain equality.
    EXPECT_EQ(me().gameObject().position().x, -5.0f + 3.0f * kFrame);
    f.backend.step();
    EXPECT_EQ(me().gameObject().position().x, -5.0f + 3.0f * kFrame + 4.5f * kFrame);
}

// The block is lopsided in rows: from cell 12 it reaches five columns either way, but five rows
// down and only four up.
TEST_F(PickupMatch, CollectionClaimsTheElevenByTenBlockAroundTheCollector) {
    // World 3.0625 is cell 12: columns 7 to 17, rows 7 to 16.
    const Vec3 at{3.0625f, 0.5f, 3.0625f};
    place(me(), at);
    place(firstOf(f, BonusType::SPEED_UP), at);
    const int before = me().score;
    f.backend.step();
    const ColorMap& map = *f.h.colorMap;
    // Runs one cell beyond the block on each side, so a claim that is too large fails as surely as
    // one that is too small; -1 is an unclaimed cell.
    for (int x = 6; x <= 18; ++x)
        for (int y = 6; y <= 17; ++y) {
            const bool inBlock = x >= 7 && x <= 17 && y >= 7 && y <= 16;
            EXPECT_EQ(map.cell(x, y), inBlock ? 999 : -1) << "cell " << x << "," << y;
        }
    // 11 columns by 10 rows make 110 cells. The full gain is due only because none of them
    // belonged to the player beforehand.
    EXPECT_EQ(me().score, before + 110);
    std::string why;
    EXPECT_TRUE(f.scoresMatchCells(&why)) << why;
}

// ---------------------------------------------------------------------------------------------
// Replacements

TEST_F(PickupMatch, AfterManyCollectionsSixRemainTwoOfEachKindAwayFromTheBots) {
    const std::vector<int> collectors = {999, 1, 2, 3, 4, 5, 6};
    std::vector<Vec3> home;
    // Stored in the order of ids(), which the loop below relies on to give each pawn its own place
    // back.
    for (int id : FlowFixture::ids()) home.push_back(f.pawn(id).gameObject().position());
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE("collection " + std::to_string(k));
        // Sends the previous collector home, so that just one pawn stands at the chosen pickup in
        // each round.
        for (std::size_t i = 0; i < home.size(); ++i) place(f.pawn(FlowFixture::ids()[i]), home[i]);
        // The list shifts with each collection, so the index runs through the kinds: the first
        // three rounds take scale, speed and triple, at indices 0, 1 and 2.
        Bonus* target = pickups(f)[static_cast<std::size_t>(k) % 6];
        // Kind and spot are copied before the step, because the object behind target comes back as
        // the replacement with a new position.
        const BonusType kind = target->bonusType;
        const Vec3 spot = target->gameObject().position();
        PlayerController& who = f.pawn(collectors[static_cast<std::size_t>(k) % collectors.size()]);
        place(who, spot);
        f.backend.step();

        ASSERT_FALSE(pickupAt(f, spot));
        ASSERT_EQ(pickups(f).size(), 6u);
        EXPECT_EQ(kindCounts(f), (std::array<int, 3>{2, 2, 2}));
        const Bonus& fresh = *pickups(f).back();
        EXPECT_EQ(fresh.bonusType, kind) << "the replacement is of the same kind, listed last";
        const float t = kind == BonusType::SPEED_UP  ? who.bonus_speed_timer
                        : kind == BonusType::SCALE_UP ? who.bonus_scale_timer
                                                      : who.bonus_triple_timer;
        EXPECT_GE(t, 5.0f) << "pawn " << who.playerId << " got the effect";
        const Vec3 p = fresh.gameObject().position();
        EXPECT_EQ(p.y, 0.5f);
        EXPECT_TRUE(p.x >= -9.5f && p.x <= 9.5f && p.z >= -9.5f && p.z <= 9.5f);
        // The collector is still standing on the old spot, so when it is a bot the new pickup must
        // keep 3 units from there too.
        for (int id = 1; id <= 6; ++id)
            EXPECT_GE(Vec3::distance(p, f.pawn(id).gameObject().position()), 3.0f) << "bot " << id;
        // Thirty rounds of one frame take 3.75 s of match time, and the match has to be still
        // running after each of them.
        EXPECT_EQ(f.h.game->gameState, GameStates::IN_GAME);
    }
}

// The replacement reuses the taken pickup's objects: it must start as a new copy would, its
// model at the pickup's height bobbing from there, with no tween or object left over.
TEST_F(PickupMatch, AReplacementBobsFromItsNewSpotLikeANewPickupAndNothingIsLeftOver) {
    Bonus& b = firstOf(f, BonusType::TRIPLE_UP);
    f.backend.step(3);
    // Makes sure that the model is off its rest height when taken; otherwise a replacement that
    // kept the old bob could pass unnoticed.
    ASSERT_GT(std::fabs(b.bonus3dModel->position().y - 0.5f), 0.02f) << "taken mid-bob";
    // Both counts are taken with the old pickup still in place. Being equal again at the end, they
    // show that its tween was ended and not merely joined by a second one.
    const std::size_t objects = f.scene.objectsInOrder().size();
    const std::size_t tweens = f.scene.tweens().count();
    place(me(), b.gameObject().position());
    f.backend.step();
    f.parkPickups();
    const Bonus& fresh = *pickups(f).back();
    ASSERT_EQ(fresh.bonusType, BonusType::TRIPLE_UP);
    EXPECT_EQ(fresh.bonusDescriptionText->text, "Triple Up");
    EXPECT_TRUE(fresh.triple_sphere_1->activeSelf() && fresh.triple_sphere_2->activeSelf());
    // One frame into its loop, then the top at one second and back down at two.
    const float first = fresh.bonus3dModel->position().y;
    EXPECT_TRUE(first > 0.5f && first < 0.52f) << first;
    // With the collecting frame counted, this makes 8 frames, or one second, and the next 8
    // complete the two-second loop. A bob carried on from the old pickup would be three frames out
    // of phase.
    f.backend.step(7);
    EXPECT_NEAR(fresh.bonus3dModel->position().y, 0.75f, 1e-4f);
    f.backend.step(8);
    EXPECT_NEAR(fresh.bonus3dModel->position().y, 0.5f, 1e-4f);
    EXPECT_EQ(f.scene.tweens().count(), tweens);
    EXPECT_EQ(f.scene.objectsInOrder().size(), objects);
}

TEST(Pickups, MatchStartsAndResetsLeaveThePickupsWhereTheyWere) {
    FlowFixture f;
    ConfigManager::FIRST_ONE_KILL_SECONDS = 1;
    struct Spot {
        // The pointer is kept beside the values so that a pickup replaced by another of the same
        // kind in the same place would still count as a change.
        const Bonus* pickup;
        BonusType kind;
        Vec3 at;
    };
    // Copies the values at the moment of the call, so an earlier result stays a fixed baseline
    // while the scene goes on.
    auto spots = [&] {
        std::vector<Spot> s;
        for (const Bonus* b : pickups(f)) s.push_back({b, b->bonusType, b->gameObject().position()});
        return s;
    };
    auto same = [](const std::vector<Spot>& a, const std::vector<Spot>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].pickup != b[i].pickup || a[i].kind != b[i].kind || !a[i].at.same(b[i].at)) return false;
        return true;
    };
    const std::vector<Spot> first = spots();
    f.start();
    EXPECT_TRUE(same(spots(), first));
    f.freeze();
    // A second baseline, needed because freezing parks the pickups elsewhere; from here on nothing
    // may move them.
    const std::vector<Spot> parked = spots();
    f.runUntil(1.0);
    ASSERT_TRUE(f.resultsShown());
    f.h.continueButton->click();  // the bots move, the pickups do not
    EXPECT_TRUE(same(spots(), parked));
    f.start();
    EXPECT_TRUE(same(spots(), parked));
}

// ---------------------------------------------------------------------------------------------
// The nearest pickup

struct NearestCase {
    const char* name;
    std::array<Vec3, 6> offsets;  // of pickups 0 to 5 from the query point
    std::size_t expected;
};
void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

// Needs no running match: the query is asked straight after the pickups are placed, with no frame
// stepped in between.
class PickupNearest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(PickupNearest, IsTheClosestAndOfEqualDistancesTheEarlierListed) {
    FlowFixture f;
    const Vec3 q{1.0f, 0.5f, -1.0f};
    for (std::size_t i = 0; i < 6; ++i) place(*pickups(f)[i], q + GetParam().offsets[i]);
    // The query returns a position and not a pickup, so the expected pickup is recognised by where
    // it stands; the offsets within a layout must therefore differ from each other.
    const Vec3 got = f.h.bonuses->getNearestBonusPosition(q);
    EXPECT_TRUE(got.same(pickups(f)[GetParam().expected]->gameObject().position()))
        << got.x << "," << got.y << "," << got.z;
}

// Fillers at distance 6, well beyond the contenders at 1.5 and 2, so they can't affect the result.
constexpr Vec3 kFar1{0, 0, 6}, kFar2{6, 0, 0}, kFar3{-6, 0, 0}, kFar4{0, 0, -6};

// In the first layout pickups 1 and 4 tie at distance 2 and 1 wins. The last puts two pickups
// straight above and below the point: if height were ignored, pickup 4 would be at distance 0 and
// win in place of pickup 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PickupNearest,
    ::testing::Values(NearestCase{"tie_goes_to_the_earlier", {{kFar1, {2, 0, 0}, kFar2, kFar3, {-2, 0, 0}, kFar4}}, 1},
                      NearestCase{"later_but_closer", {{{0, 0, 2}, kFar1, kFar2, kFar3, kFar4, {0, 0, 1.5f}}}, 5},
                      NearestCase{"all_at_three", {{{3, 0, 0}, {-3, 0, 0}, {0, 0, 3}, {0, 0, -3}, {0, 3, 0}, {0, -3, 0}}}, 0}),
    [](const ::testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hl
