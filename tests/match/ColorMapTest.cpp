// The ownership grid and the scores: which cell a world position falls in, how a claim moves a
// point from the old owner to the new one, the completion percentage and the ranking built on
// it, and, in a running match of seven pawns, scores that equal the cells owned after every frame.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/MatchObserver.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "screens/LeaderBoardManager.h"
#include "support/MatchFixture.h"
#include "support/TestScene.h"

namespace hl {
namespace {

TEST(CellIndexTest, FourCellsPerUnitWithTheNegativeHalfFoldedOntoTheUpperIndices) {
    TestScene t;
    ColorMap& map = t.scene.createObject("Color Map").addComponent<ColorMap>();
    t.scene.begin();
    ASSERT_EQ(map.mapDimension, 80);

    const struct {
        float coordinate;
        int index;
    } cases[] = {
        {0.0f, 0},    {0.24f, 0},   {0.25f, 1},
        {9.99f, 39},  {-0.01f, 40}, {-0.25f, 41},
        {-9.99f, 79}, {-10.0f, 80},  // off the grid
        {10.1f, 40},  {-0.1f, 40},   // beyond 10 units the two sides share cells
        {20.0f, 80},
    };
    for (const auto& c : cases) EXPECT_EQ(map.getCellIndex(c.coordinate), c.index) << "coordinate " << c.coordinate;
}

// The game's scene at the main menu: ids assigned, no frame run, so nobody has painted yet.
class ClaimTest : public ::testing::Test {
protected:
    void claim(int x, int y, int owner) const { m.h.colorMap->setPoint(x, y, owner); }
    int scoreOf(int id) const { return m.pawn(id).score; }

    MatchFixture m;
};

TEST_F(ClaimTest, EachClaimMovesOnePointFromThePreviousOwnerToTheClaimer) {
    const struct {
        const char* what;
        int x, y, owner;
        int bot1, bot2, me;  // scores afterwards
        int owned;           // cells owned by anybody
    } steps[] = {
        {"free cell to bot 1", 10, 20, 1, 1, 0, 0, 1},
        {"free cell to bot 2", 11, 20, 2, 1, 1, 0, 2},
        {"bot 2 takes bot 1's cell", 10, 20, 2, 0, 2, 0, 2},
        {"player takes a cell of bot 2", 10, 20, 999, 0, 1, 1, 2},
        {"player claims its own cell", 10, 20, 999, 0, 1, 1, 2},
        {"and again", 10, 20, 999, 0, 1, 1, 2},
        {"first corner", 0, 0, 1, 1, 1, 1, 3},
        {"last corner", 79, 79, 1, 2, 1, 1, 4},
        {"x below the grid", -1, 5, 2, 2, 1, 1, 4},
        {"x past the grid", 80, 5, 2, 2, 1, 1, 4},
        {"y below the grid", 5, -1, 2, 2, 1, 1, 4},
        {"y past the grid", 5, 80, 2, 2, 1, 1, 4},
        {"far outside", INT_MIN, INT_MAX, 2, 2, 1, 1, 4},
    };
    for (const auto& s : steps) {
        claim(s.x, s.y, s.owner);
        EXPECT_EQ(scoreOf(1), s.bot1) << s.what;
        EXPECT_EQ(scoreOf(2), s.bot2) << s.what;
        EXPECT_EQ(scoreOf(999), s.me) << s.what;
        EXPECT_EQ(m.h.colorMap->countOwned(), s.owned) << s.what;
        const bool inGrid = s.x >= 0 && s.x < 80 && s.y >= 0 && s.y < 80;
        if (inGrid) {
            EXPECT_EQ(m.h.colorMap->cell(s.x, s.y), s.owner) << s.what;
        }
        std::string why;
        EXPECT_TRUE(m.scoresMatchCells(&why)) << s.what << ": " << why;
    }
}

// Scores are moved, never recounted from the grid: a recount would cost 6400 reads per claim.
// An eliminated pawn's points are still booked when its cells are taken.
TEST_F(ClaimTest, ScoresMoveByOnePointAndAreNeverRecounted) {
    m.pawn(3).score = 100;  // more than it owns: only a recount would notice
    claim(5, 5, 3);
    EXPECT_EQ(scoreOf(3), 101);
    m.pawn(3).kill();
    claim(5, 5, 4);
    EXPECT_EQ(scoreOf(3), 100);
    EXPECT_EQ(scoreOf(4), 1);
}

TEST_F(ClaimTest, ResetFreesEveryCellButLeavesTheScores) {
    claim(1, 1, 1);
    claim(2, 2, 999);
    claim(3, 3, 999);
    m.h.colorMap->reset();
    EXPECT_EQ(m.h.colorMap->countOwned(), 0);
    EXPECT_EQ(scoreOf(1), 1);
    EXPECT_EQ(scoreOf(999), 2);
    // A freed cell is free again: claiming it takes nothing from its old owner.
    claim(1, 1, 2);
    EXPECT_EQ(scoreOf(1), 1);
    EXPECT_EQ(scoreOf(2), 1);
}

// The columns a checker must look at again: those with a cell written since it last looked,
// all of them after a reset, and none for a claim that wrote nothing.
TEST_F(ClaimTest, WrittenColumnsAreThoseWhoseCellsChanged) {
    ColorMap& map = *m.h.colorMap;
    auto written = [&] {
        std::vector<int> xs;
        for (int x = 0; x < map.mapDimension; ++x)
            if (map.columnWritten(x)) xs.push_back(x);
        return xs;
    };
    map.takeWrittenColumns();
    claim(0, 5, 1);
    claim(63, 7, 1);
    claim(64, 79, 2);
    claim(79, 0, 999);
    claim(80, 0, 1);   // off the grid
    claim(-1, 3, 1);
    EXPECT_EQ(written(), (std::vector<int>{0, 63, 64, 79}));
    map.takeWrittenColumns();
    claim(63, 7, 1);  // its own cell again
    EXPECT_EQ(written(), std::vector<int>{});
    claim(63, 7, 2);
    EXPECT_EQ(written(), std::vector<int>{63});
    map.reset();
    EXPECT_EQ(written().size(), 80u);
}

// Seven bare pawns over a grid, for the percentage and the ranking.
class RankTest : public ::testing::Test {
protected:
    RankTest() {
        t.scene.createObject("Color Map").addComponent<ColorMap>();
        for (int i = 0; i < 7; ++i) {
            auto& p = t.scene.createObject("Pawn " + std::to_string(i)).addComponent<PlayerController>();
            p.setPlayerId(i + 1);
            pawns.push_back(&p);
        }
        t.scene.begin();
    }
    // Indices of the pawns in `list`, in list order.
    std::vector<int> indicesOf(const std::vector<PlayerController*>& list) const {
        std::vector<int> out;
        for (const PlayerController* p : list) out.push_back(p->playerId - 1);
        return out;
    }
    void setScores(const std::vector<int>& scores) {
        for (std::size_t i = 0; i < scores.size(); ++i) pawns[i]->score = scores[i];
    }

    TestScene t;
    std::vector<PlayerController*> pawns;
};

TEST_F(RankTest, PercentageOfTheGridWithAFloorOfOneTenth) {
    const struct {
        int score;
        float percent;
    } cases[] = {{0, 0.1f}, {6, 0.1f}, {7, 0.109375f}, {64, 1.0f}, {3200, 50.0f}, {6400, 100.0f}};
    for (const auto& c : cases) {
        pawns[0]->score = c.score;
        EXPECT_EQ(pawns[0]->getCompletePercentage(), c.percent) << "score " << c.score;  // exact
    }
}

TEST_F(RankTest, CompareToPutsTheHigherPercentageFirst) {
    const struct {
        int mine, theirs;
        int result;
    } cases[] = {
        {100, 50, -1}, {50, 100, 1}, {64, 64, 0},
        {0, 6, 0},  // both at the 0.1 floor
        {6, 7, 1},  {7, 6, -1},
    };
    for (const auto& c : cases) {
        pawns[0]->score = c.mine;
        pawns[1]->score = c.theirs;
        EXPECT_EQ(pawns[0]->CompareTo(*pawns[1]), c.result) << c.mine << " vs " << c.theirs;
    }
}

TEST_F(RankTest, SortIsStableAndStartsFromThePreviousOrder) {
    std::vector<PlayerController*> list = pawns;

    setScores({0, 1, 2, 3, 4, 5, 6});  // all at the floor: nobody moves
    LeaderBoardManager::sortByRank(list);
    EXPECT_EQ(indicesOf(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // Percentages 0.109375, 1, 0.1, 1, 0.1, 50, 0.109375.
    setScores({7, 64, 0, 64, 6, 3200, 7});
    LeaderBoardManager::sortByRank(list);
    EXPECT_EQ(indicesOf(list), (std::vector<int>{5, 1, 3, 0, 6, 2, 4}));

    // Everybody equal again: the order the last sort left stays.
    setScores({3, 3, 3, 3, 3, 3, 3});
    LeaderBoardManager::sortByRank(list);
    EXPECT_EQ(indicesOf(list), (std::vector<int>{5, 1, 3, 0, 6, 2, 4}));

    // Equal shares above the floor behave the same.
    setScores({64, 64, 64, 64, 64, 64, 128});
    LeaderBoardManager::sortByRank(list);
    EXPECT_EQ(indicesOf(list), (std::vector<int>{6, 5, 1, 3, 0, 2, 4}));
}

// Counts what happened, to show that the replay went through the interesting paths.
struct MatchTally : MatchObserver {
    void pickupCollected(const PlayerController&, BonusType) override { ++pickups; }
    void pawnEliminated(const PlayerController&) override { ++eliminations; }
    int pickups = 0;
    int eliminations = 0;
};

// Seven pawns painting for twelve seconds (the first elimination included), the player steered
// by a drag that keeps changing its direction. After every frame each score equals the cells
// holding the pawn's id.
class MatchScoresTest : public ::testing::TestWithParam<int> {};

TEST_P(MatchScoresTest, AfterEveryFrameEachScoreEqualsTheCellsItOwns) {
    MatchFixture m(static_cast<std::uint64_t>(GetParam()));
    MatchTally tally;
    m.h.game->observer = &tally;
    m.startMatch();
    ASSERT_EQ(m.pawn(999).playerId, 999);
    for (int id = 1; id <= 6; ++id) ASSERT_EQ(m.pawn(id).playerId, id);

    const Vec2 anchor{640.0f, 360.0f};
    // Drags as joystick offsets; a release every few of them.
    const Vec2 drags[] = {{80, 0}, {60, 60}, {0, 90}, {-40, 40}, {-90, 0}, {-30, -70}, {0, -50}, {70, -70}};
    Vec3 last = m.pawn(999).gameObject().position();
    float travelled = 0.0f;
    int lastSum = 0;
    int takeovers = 0;  // frames in which some pawn lost cells
    std::vector<int> before(7, 0);
    for (int frame = 0; frame < 12 * 60; ++frame) {
        const int phase = frame / 30;
        if (frame % 30 == 0) {
            if (phase % 5 == 4) {
                m.backend.pointerUp();
            } else {
                if (!m.backend.pointerHeld()) m.backend.pointerDown(anchor);
                m.backend.pointerMove(anchor + drags[phase % 8]);
            }
        }
        m.backend.step();

        std::string why;
        ASSERT_TRUE(m.scoresMatchCells(&why)) << "frame " << frame << ": " << why;
        int sum = 0;
        bool lost = false;
        for (int i = 0; i < 7; ++i) {
            const int score = m.pawn(i < 6 ? i + 1 : 999).score;
            lost = lost || score < before[static_cast<std::size_t>(i)];
            before[static_cast<std::size_t>(i)] = score;
            sum += score;
        }
        ASSERT_LE(sum, 6400) << "frame " << frame;
        takeovers += lost ? 1 : 0;
        lastSum = sum;
        const Vec3 now = m.pawn(999).gameObject().position();
        travelled += Vec3::distance(last, now);
        last = now;
    }
    EXPECT_GT(travelled, 5.0f) << "the drag steered the player's pawn";
    EXPECT_GT(lastSum, 100) << "the pawns painted";
    EXPECT_GT(takeovers, 0) << "cells changed hands";
    EXPECT_GT(tally.pickups, 0) << "a pickup's block was claimed";
    EXPECT_GE(tally.eliminations, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MatchScoresTest, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace hl
