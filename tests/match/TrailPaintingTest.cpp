// The paint step and the side brushes: which cells a pawn claims in a frame (the cell under it,
// the block of a pickup frame, the cells under its side brushes), the brush scale it paints
// with, and that nothing is claimed where there is no paintable surface under the pawn.
#include <string>

#include <gtest/gtest.h>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ChildBrusher.h"
#include "match/ColorMap.h"
#include "match/PlayerController.h"
#include "platform/BoxCollider.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "support/ArenaFixture.h"

namespace hl {
namespace {

constexpr int kMe = ArenaFixture::PLAYER_ID;

// The player's pawn alone and standing still in a running match; every other pawn eliminated,
// the pickups out of reach.
class PaintTest : public ::testing::Test {
protected:
    PaintTest() { a.startSoloMatch(); }
    // Cells that came to `id` in the last frame.
    CellSet gained(const CellSet& before, int id) const {
        CellSet out;
        for (const Cell& c : a.cellsOf(id))
            if (!before.contains(c)) out.insert(c);
        return out;
    }
    // One frame standing at (x, z); returns the cells it brought the player.
    CellSet frameAt(float x, float z) {
        a.place(me, x, z);
        const CellSet before = a.cellsOf(kMe);
        a.backend.step();
        return gained(before, kMe);
    }
    static CellSet block(int x0, int x1, int y0, int y1) {
        CellSet out;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) out.insert({x, y});
        return out;
    }

    ArenaFixture a;
    PlayerController& me = a.player();
};

TEST_F(PaintTest, AStandingPawnClaimsTheCellUnderItOnce) {
    EXPECT_EQ(frameAt(2.1f, 3.1f), (CellSet{{8, 12}}));
    EXPECT_EQ(frameAt(2.1f, 3.1f), CellSet{});
    EXPECT_EQ(frameAt(-2.1f, -3.1f), (CellSet{{48, 52}}));
    std::string why;
    EXPECT_TRUE(a.scoresMatchCells(&why)) << why;
}

// In the frame of a pickup the pawn claims 11 columns around its own, and the 5 rows below and
// 4 above its row, in index space: around index 39/40 that reaches the other half of the axis.
TEST_F(PaintTest, APickupFrameClaimsTheBlockAroundThePawnsCell) {
    const struct {
        const char* what;
        float x, z;
        int x0, x1, y0, y1;  // the block, clipped to the grid
        std::size_t cells;
    } cases[] = {
        {"middle of a quarter", 2.1f, 3.1f, 3, 13, 7, 16, 110},
        {"index corner 0, 0 (the centre)", 0.1f, 0.1f, 0, 5, 0, 4, 30},
        {"corner of the bounds, cell 78, 78", -9.5f, -9.5f, 73, 79, 73, 79, 49},
        {"column 40 reaches columns 35 to 39", -0.1f, 5.0f, 35, 45, 15, 24, 110},
    };
    for (const auto& c : cases) {
        a.h.colorMap->reset();
        a.putPickup(BonusType::SPEED_UP, c.x, c.z);
        const CellSet got = frameAt(c.x, c.z);
        EXPECT_TRUE(me.pickedUpThisFrame) << c.what;
        EXPECT_EQ(got.size(), c.cells) << c.what;
        EXPECT_EQ(got, block(c.x0, c.x1, c.y0, c.y1)) << c.what;
        a.liftPickups();
    }
}

TEST_F(PaintTest, TheBlockTakesCellsFromTheirOwners) {
    PlayerController& bot = a.pawn(2);  // eliminated, but its cells are still booked to it
    for (int x = 0; x < 80; ++x) a.h.colorMap->setPoint(x, 12, 2);
    ASSERT_EQ(bot.score, 80);
    a.putPickup(BonusType::SCALE_UP, 2.1f, 3.1f);
    frameAt(2.1f, 3.1f);
    EXPECT_EQ(bot.score, 80 - 11);
    std::string why;
    EXPECT_TRUE(a.scoresMatchCells(&why)) << why;
}

TEST_F(PaintTest, BrushScaleIsATenthInThePickupFrameThenScaledUntilTheTimerRunsOut) {
    a.putPickup(BonusType::SCALE_UP, 1.0f, 1.0f);
    frameAt(1.0f, 1.0f);
    ASSERT_TRUE(me.pickedUpThisFrame);
    EXPECT_EQ(me.brush.scale, 0.1f);
    const float drawn = me.bonus_scale_timer;
    EXPECT_TRUE(drawn == 5.0f || drawn == 6.0f || drawn == 7.0f) << drawn;
    a.liftPickups();  // the replacement must not land under the pawn

    int scaledFrames = 0;
    for (int frame = 0; frame < 400 && me.bonus_scale_timer >= 0.0f; ++frame) {
        a.backend.step();
        if (me.bonus_scale_timer < 0.0f) break;
        EXPECT_EQ(me.brush.scale, 0.02f) << "frame " << frame;
        ++scaledFrames;
    }
    EXPECT_NEAR(scaledFrames, static_cast<int>(drawn / 0.02f), 1);
    EXPECT_EQ(me.brush.scale, 0.01f);  // the frame the timer runs out already paints at base
    a.backend.step();
    EXPECT_EQ(me.brush.scale, 0.01f);
    EXPECT_TRUE(me.gameObject().localScale().same({0.2f, 1.0f, 0.3f}));
}

// The triple pickup shows the side brushes; each claims the cell under itself in every frame.
TEST_F(PaintTest, SideBrushesClaimTheirCellsOnlyWhileShown) {
    ASSERT_FALSE(me.c1->gameObject().activeSelf());
    EXPECT_EQ(frameAt(3.0f, 3.0f).size(), 1u);  // hidden: the pawn's own cell only

    a.putPickup(BonusType::TRIPLE_UP, -3.0f, 3.0f);
    frameAt(-3.0f, 3.0f);
    ASSERT_TRUE(me.c1->gameObject().activeInHierarchy());
    ASSERT_TRUE(me.c2->gameObject().activeInHierarchy());
    a.liftPickups();

    a.place(me, 4.0f, -4.0f);
    const CellSet expected{a.cellAt(me.gameObject().position()), a.cellAt(me.c1->gameObject().position()),
                           a.cellAt(me.c2->gameObject().position())};
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(frameAt(4.0f, -4.0f), expected);

    // When the timer runs out they are hidden and claim nothing more.
    for (int frame = 0; frame < 400 && me.bonus_triple_timer >= 0.0f; ++frame) a.backend.step();
    ASSERT_FALSE(me.c1->gameObject().activeSelf());
    ASSERT_FALSE(me.c2->gameObject().activeSelf());
    EXPECT_EQ(frameAt(-4.0f, -4.0f).size(), 1u);
}

TEST_F(PaintTest, AnEliminatedPawnsSideBrushesStopWithIt) {
    me.c1->gameObject().setActive(true);  // as the triple pickup leaves them
    me.c2->gameObject().setActive(true);
    EXPECT_EQ(frameAt(5.0f, 5.0f).size(), 3u);

    me.kill();
    a.h.ground->takeDirty();
    const CellSet before = a.cellsOf(kMe);
    const int score = me.score;
    a.backend.step(5);
    EXPECT_EQ(a.cellsOf(kMe), before);
    EXPECT_EQ(me.score, score);
    EXPECT_TRUE(a.h.ground->dirtyRect().empty()) << "nothing painted the ground";
}

// The paint step needs a paintable surface under the pawn: a box without one, or no box at all,
// means no paint and no claim, not even the block of a pickup frame; and the brush scale is
// left as it was. A box that has one is painted and claimed like the ground.
TEST_F(PaintTest, NoPaintableSurfaceUnderThePawnMeansNoPaintAndNoClaim) {
    enum class Under { Ground, PlainCrate, PaintableCrate, Nothing };
    const struct {
        const char* what;
        Under under;
        float x;
        bool claims;
    } cases[] = {
        {"ground", Under::Ground, -6.0f, true},
        {"a crate without a surface", Under::PlainCrate, -3.0f, false},
        {"a crate with its own surface", Under::PaintableCrate, 2.0f, true},
        {"nothing: the ground is gone", Under::Nothing, 5.0f, false},
    };
    for (const auto& c : cases) {
        const float z = 6.0f;
        PaintCanvas* crateCanvas = nullptr;
        if (c.under == Under::PlainCrate || c.under == Under::PaintableCrate) {
            GameObject& crate = a.scene.createObject(std::string("Crate ") + c.what);
            crate.setPosition({c.x, 0.15f, z});  // top at 0.3, under the pawn's 0.5
            crate.addComponent<BoxCollider>(Vec3{1.0f, 0.3f, 1.0f});
            if (c.under == Under::PaintableCrate)
                crateCanvas = &crate.addComponent<PaintCanvas>(16, 16, Vec2{1.0f, 1.0f}, Color{0.5f, 0.5f, 0.5f, 1});
        }
        if (c.under == Under::Nothing) a.h.ground->gameObject().setActive(false);

        me.brush.scale = 0.01f;
        a.putPickup(BonusType::SPEED_UP, c.x, z);
        a.h.ground->takeDirty();
        const CellSet got = frameAt(c.x, z);
        EXPECT_TRUE(me.pickedUpThisFrame) << c.what;  // the pickup is taken either way
        EXPECT_EQ(got.size(), c.claims ? 110u : 0u) << c.what;
        EXPECT_EQ(me.brush.scale, c.claims ? 0.1f : 0.01f) << c.what;
        EXPECT_EQ(a.h.ground->dirtyRect().empty(), c.under != Under::Ground) << c.what;
        if (crateCanvas) {
            EXPECT_FALSE(crateCanvas->dirtyRect().empty()) << c.what;
        }
        a.liftPickups();
    }
}

}  // namespace
}  // namespace hl
