// The in-match leaderboard as the player sees it: which pawn each row shows (by its colour),
// the percentage texts, hidden rows of eliminated pawns, the leader and danger marks and the
// warning line, tick by tick on a seeded headless match with a ranking chosen by the test.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/PlayerController.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"
#include "support/FlowFixture.h"

namespace hl {
namespace {

using Lines = std::vector<std::string>;

std::string warningFor(const FlowFixture& f, int id, int seconds) {
    return f.pawn(id).playerName + " will be eliminated in " + std::to_string(seconds) + " secs";
}

TEST(LeaderBoard, AtTheFirstMatchStartEveryRowShowsTheFloorInListOrder) {
    FlowFixture f;
    f.start();
    EXPECT_EQ(f.board().lines(),
              (Lines{"1 %  0.1", "2 %  0.1", "3 %  0.1", "4 %  0.1", "5 %  0.1", "6 %  0.1", "999 %  0.1"}));
}

TEST(LeaderBoard, AtTheNextMatchStartRowsKeepTheOrderTheLastMatchEndedIn) {
    FlowFixture f;
    f.start();
    f.freeze();
    f.giveCells(999, 100);
    for (int id = 1; id <= 6; ++id) f.giveCells(id, 10 * id);  // bot 6 highest of the bots
    f.runUntil(35.0);
    ASSERT_TRUE(f.resultsShown());
    f.h.continueButton->click();
    f.start();
    EXPECT_EQ(f.board().lines(),
              (Lines{"999 %  0.1", "6 %  0.1", "5 %  0.1", "4 %  0.1", "3 %  0.1", "2 %  0.1", "1 %  0.1"}));
}

// Checkpoints of one match: cells handed out before the second, then the board at it.
struct Checkpoint {
    double at;
    std::vector<std::pair<int, int>> grants;  // pawn id, cells
    Lines lines;
    int warnId = -1;  // the pawn the warning names, -1 for no warning
    int warnSeconds = 0;
};

TEST(LeaderBoard, RowsFollowTheRankingAndTheMarksFollowTheLowestLivingPawn) {
    FlowFixture f;
    f.start();
    f.freeze();
    // With each pawn's own cell: 801, 640, 100, 64, 20, 7 and 1 cells.
    for (const auto& [id, n] : std::vector<std::pair<int, int>>{{999, 800}, {1, 639}, {2, 99}, {3, 63}, {4, 19}, {5, 6}})
        f.giveCells(id, n);
    const Lines ranked = {"999 %  12.5", "1 %  10.0", "2 %  1.6", "3 %  1.0", "4 %  0.3", "5 %  0.1", "6 %  0.1"};
    const std::vector<Checkpoint> script = {
        {1, {}, ranked},
        {4, {}, ranked},  // no mark before 5 seconds are left
        {5, {}, {"999 %  12.5 L", "1 %  10.0", "2 %  1.6", "3 %  1.0", "4 %  0.3", "5 %  0.1", "6 %  0.1 D"}, 6, 5},
        {9, {}, {"999 %  12.5 L", "1 %  10.0", "2 %  1.6", "3 %  1.0", "4 %  0.3", "5 %  0.1", "6 %  0.1 D"}, 6, 1},
        // The elimination hides every mark; the victim's row goes at the next arrangement.
        {10, {}, ranked},
        // The danger mark goes to the lowest living pawn, above the hidden row.
        {11, {}, {"999 %  12.5 L", "1 %  10.0", "2 %  1.6", "3 %  1.0", "4 %  0.3", "5 %  0.1 D", "-"}, 5, 4},
        // An eliminated pawn keeps ranking by its cells; its hidden row holds its place.
        {12, {{6, 30}}, {"999 %  12.5 L", "1 %  10.0", "2 %  1.6", "3 %  1.0", "-", "4 %  0.3", "5 %  0.1 D"}, 5, 3},
        {15, {}, {"999 %  12.5", "1 %  10.0", "2 %  1.6", "3 %  1.0", "-", "4 %  0.3", "5 %  0.1"}},
        // An eliminated pawn on top: no row has the leader mark.
        {16, {{5, 2000}}, {"-", "999 %  12.5", "1 %  10.0", "2 %  1.6", "3 %  1.0", "-", "4 %  0.3 D"}, 4, 4},
    };
    for (const Checkpoint& c : script) {
        SCOPED_TRACE("at " + std::to_string(c.at) + " s");
        f.runUntil(c.at - 0.5);
        const Lines standing = f.board().lines();
        for (const auto& [id, n] : c.grants) f.giveCells(id, n);
        f.runUntil(c.at - 0.125);
        EXPECT_EQ(f.board().lines(), standing) << "rows change only at the clock's ticks";
        f.runUntil(c.at);
        const BoardView view = f.board();
        EXPECT_EQ(view.lines(), c.lines);
        const int d = view.dangerRow();
        if (c.warnId < 0) {
            EXPECT_EQ(d, -1);
        } else {
            ASSERT_GE(d, 0);
            EXPECT_EQ(view.rows[static_cast<std::size_t>(d)].warning, warningFor(f, c.warnId, c.warnSeconds));
        }
    }
}

TEST(LeaderBoard, TheWarningNamesThePlayerWhole) {
    FlowFixture f;
    f.h.nameField->text = "Maximiliana Rosewater";
    f.start();
    f.freeze();
    f.runUntil(5.0);
    const BoardView view = f.board();
    ASSERT_EQ(view.dangerRow(), 6);
    EXPECT_EQ(view.rows[6].warning, "Maximiliana Rosewater will be eliminated in 5 secs");
}

// The row text is "%  " and the percentage with one decimal, 0.1 at the least.
struct TextCase {
    int cells;  // handed to the player's pawn on top of its own
    const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.cells << " cells"; }

class LeaderBoardText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LeaderBoardText, RowTextShowsThePercentageWithOneDecimal) {
    FlowFixture f;
    f.start();
    f.freeze();
    f.giveCells(999, GetParam().cells);
    f.runUntil(1.0);
    std::string shown = "no row shows the player";
    for (const RowView& r : f.board().rows)
        if (r.pawnId == 999) shown = r.text;
    EXPECT_EQ(shown, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Percentages, LeaderBoardText,
                         ::testing::Values(TextCase{0, "%  0.1"},      // 1 cell: below the floor
                                           TextCase{6, "%  0.1"},      // 0.109
                                           TextCase{63, "%  1.0"},     // 1.0
                                           TextCase{99, "%  1.6"},     // 1.5625 rounds up
                                           TextCase{800, "%  12.5"},   // 12.516
                                           TextCase{3205, "%  50.1"},  // 50.09
                                           TextCase{6393, "%  99.9"}   // all the ground but the bots' cells
                                           ));

}  // namespace
}  // namespace hl
