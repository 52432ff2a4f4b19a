#pragma once
// Match-flow scenarios on the game's own headless scene: a match whose pawns can be held still
// and handed cells, so that rankings, ties and victims are chosen by the test, and the
// leaderboard as the player sees it after each tick of the elimination clock.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Vec3.h"
#include "support/MatchFixture.h"

namespace hl {

// One leaderboard row as it appears on screen.
struct RowView {
    bool shown = false;   // the row's body is visible
    int pawnId = -1;      // the pawn whose colour the body shows; -1 when hidden or unknown
    std::string text;     // the percentage text; "" when hidden
    bool leader = false;  // leader mark visible
    bool danger = false;  // danger mark visible
    std::string warning;  // the warning line; "" unless the danger mark is visible
};

struct BoardView {
    std::vector<RowView> rows;
    // Rows as short texts: "999 %  12.5 L", "4 %  0.3 D", "-" for a hidden body.
    std::vector<std::string> lines() const;
    int dangerRow() const;  // -1 if no danger mark shows
    int markCount() const;  // leader and danger marks visible
};

struct FlowFixture : MatchFixture {
    // Frames of 1/8 s add up exactly, so the clock's ticks fall on whole seconds of game time.
    explicit FlowFixture(std::uint64_t seed = 1, float frameTime = 0.125f);
    explicit FlowFixture(SceneServices services, float frameTime = 0.125f);

    // Presses start, runs the countdown and remembers when the match began.
    void start();
    double sinceStart() const;
    double now() const;

    // Stands every pawn still on a spot of its own (a row at z = -6), parks the pickups out of
    // their reach and runs one frame, so that each pawn owns just the cell under it.
    void freeze();
    // Moves the pickups to fixed spots along z = +6, away from the frozen pawns.
    void parkPickups();
    // Claims n free cells, none under a pawn, for the pawn with that id.
    void giveCells(int id, int n);
    // Hands n of `from`'s cells to `to`, never the cell a pawn stands on.
    void moveCells(int from, int to, int n);

    // Runs frames until `seconds` after the match start.
    void runUntil(double seconds);
    // Runs frames until `seconds` after `origin` (a value of now()).
    void runUntilAfter(double origin, double seconds);

    BoardView board() const;
    // Ids, in ids() order, of the pawns gone from the ground (their objects inactive).
    std::vector<int> eliminated() const;
    // The pawn ids in a fixed order: bots 1 to 6, then the player's 999.
    static const std::vector<int>& ids();
    // The pawn painted in that colour, or -1.
    int idOfColor(const Color& c) const;

    double matchStart = 0.0;

private:
    bool standsOnCell(int x, int y) const;
};

// The view after each tick of a match, as tokens: "-" no mark shows, "<n>" the warning shows
// n seconds, "x" a pawn was eliminated (marks hidden again; "x!" if any still shows), with a
// "|" after each elimination, then "win", "loss" or "offer" when the match stops. Runs whole
// seconds from `origin` (a value of now()) until then or `maxSeconds`. A visible warning that
// does not name the pawn of its row shows as "?" and its text. Eliminated ids are appended to
// `victims`, in the order they went.
std::string tickTokens(FlowFixture& f, int maxSeconds, double origin, std::vector<int>* victims = nullptr);

}  // namespace hl
