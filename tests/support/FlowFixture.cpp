/*
 * Sets up match situations by hand and reads the outcome back from the leaderboard widgets. A test
 * usually calls start(), which fixes the time origin, then freeze() so that pawns stop claiming
 * cells, then giveCells() or moveCells() to choose the ranking. runUntil() then advances the game
 * clock, and board() and eliminated() take snapshots. tickTokens() joins these last steps into one
 * string for a whole match.
 */
#include "support/FlowFixture.h"

#include <algorithm>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/UIController.h"

namespace hl {

namespace {
// A null widget counts as hidden, and so does one whose parent is inactive.
bool visible(const Component* widget) { return widget && widget->gameObject().activeInHierarchy(); }
}  // namespace

std::vector<std::string> BoardView::lines() const {
    std::vector<std::string> out;
    for (const RowView& r : rows) {
        std::string line = r.shown ? std::to_string(r.pawnId) + " " + r.text : "-";
        // Marks are added even to a hidden body, so a stray danger mark there shows as "- D".
        if (r.leader) line += " L";
        if (r.danger) line += " D";
        out.push_back(line);
    }
    return out;
}

int BoardView::dangerRow() const {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].danger) return static_cast<int>(i);
    return -1;
}

int BoardView::markCount() const {
    int n = 0;
    for (const RowView& r : rows) n += (r.leader ? 1 : 0) + (r.danger ? 1 : 0);
    return n;
}

FlowFixture::FlowFixture(std::uint64_t seed, float frameTime) : MatchFixture(seed, frameTime) {}
FlowFixture::FlowFixture(SceneServices services, float frameTime) : MatchFixture(std::move(services), frameTime) {}

const std::vector<int>& FlowFixture::ids() {
    static const std::vector<int> all = {1, 2, 3, 4, 5, 6, 999};
    return all;
}

void FlowFixture::start() {
    startMatch();
    // Taken after startMatch() returns, so the countdown is not part of the match time.
    matchStart = now();
}

double FlowFixture::now() const { return scene.time().time; }
double FlowFixture::sinceStart() const { return now() - matchStart; }

void FlowFixture::parkPickups() {
    float x = -7.5f;
    for (Bonus* b : h.bonuses->bonusList) {
        b->gameObject().setPosition({x, 0.5f, 6.0f});
        x += 3.0f;
    }
}

void FlowFixture::freeze() {
    // Seven pawns 2.5 apart span x = -7.5 to 7.5.
    float x = -7.5f;
    for (int id : ids()) {
        PlayerController& p = pawn(id);
        p.gameObject().setPosition({x, 0.5f, -6.0f});
        p.isMoving = false;
        x += 2.5f;
    }
    parkPickups();
    // Runs only after all pawns are placed and stopped, so the frame sees them in their final
    // spots.
    backend.step();
}

// Looks at all pawns without asking whether they are active, so an eliminated one also blocks the
// cell at its object's position.
bool FlowFixture::standsOnCell(int x, int y) const {
    for (int id : ids()) {
        const Vec3 p = pawn(id).gameObject().position();
        if (h.colorMap->getCellIndex(p.x) == x && h.colorMap->getCellIndex(p.z) == y) return true;
    }
    return false;
}

// Scans the grid from cell (0, 0), y fastest, and takes cells valued -1. If too few are free it
// stops at the end of the grid, having given fewer than n.
void FlowFixture::giveCells(int id, int n) {
    ColorMap& map = *h.colorMap;
    for (int x = 0; x < map.mapDimension && n > 0; ++x)
        for (int y = 0; y < map.mapDimension && n > 0; ++y)
            if (map.cell(x, y) == -1 && !standsOnCell(x, y)) {
                map.setPoint(x, y, id);
                --n;
            }
}

// Same scan order and the same early end as giveCells when `from` has too few cells.
void FlowFixture::moveCells(int from, int to, int n) {
    ColorMap& map = *h.colorMap;
    for (int x = 0; x < map.mapDimension && n > 0; ++x)
        for (int y = 0; y < map.mapDimension && n > 0; ++y)
            if (map.cell(x, y) == from && !standsOnCell(x, y)) {
                map.setPoint(x, y, to);
                --n;
            }
}

void FlowFixture::runUntil(double seconds) { runUntilAfter(matchStart, seconds); }

// With 1/8 s frames, one second takes 8 steps. A time already reached runs no frame.
void FlowFixture::runUntilAfter(double origin, double seconds) {
    // Half a microsecond short, so a frame landing on the second itself counts.
    while (now() < origin + seconds - 5e-7) backend.step();
}

// Compares colours exactly; if two pawns shared one, the first in ids() order would be returned.
int FlowFixture::idOfColor(const Color& c) const {
    for (int id : ids())
        if (pawn(id).playerColor == c) return id;
    return -1;
}

BoardView FlowFixture::board() const {
    BoardView view;
    for (const LeaderBoardRowInfo* row : h.leaderBoard->leaderBoardRowInfoList) {
        RowView r;
        r.shown = visible(row->playerImage);
        if (r.shown) {
            r.pawnId = idOfColor(row->playerImage->color);
            if (visible(row->playerText)) r.text = row->playerText->text;
        }
        r.leader = visible(row->playerLeaderImage);
        r.danger = visible(row->eliminationImage);
        // Read only while the danger mark shows, so text left in a hidden widget is not reported.
        if (r.danger && visible(row->playerEliminationText)) r.warning = row->playerEliminationText->text;
        view.rows.push_back(r);
    }
    return view;
}

std::vector<int> FlowFixture::eliminated() const {
    std::vector<int> out;
    for (int id : ids())
        if (!pawn(id).gameObject().activeSelf()) out.push_back(id);
    return out;
}

// Samples once per second, so a countdown of 3 followed by an elimination reads "3 2 1 x |" and
// then goes on. Pawns that vanish within the same second are added to `victims` in ids() order.
std::string tickTokens(FlowFixture& f, int maxSeconds, double origin, std::vector<int>* victims) {
    std::string out;
    std::vector<int> before = f.eliminated();
    for (int s = 1; s <= maxSeconds; ++s) {
        f.runUntilAfter(origin, s);
        if (!out.empty()) out += ' ';
        const BoardView view = f.board();
        const std::vector<int> now = f.eliminated();
        // An elimination takes precedence over any warning in this second. The end of the match is
        // looked for only here, so the string ends in an outcome only right after an "x".
        if (now != before) {
            for (int id : now)
                if (victims && std::find(before.begin(), before.end(), id) == before.end()) victims->push_back(id);
            before = now;
            out += view.markCount() == 0 ? "x" : "x!";
            if (f.offerShown()) return out + " offer";
            if (f.resultsShown()) return out + (f.pawn(999).isPlayerKilled() ? " loss" : " win");
            out += " |";
            continue;
        }
        const int d = view.dangerRow();
        if (d < 0) {
            // Without a danger mark, a nonzero count means a leader mark shows alone, which gives
            // "?".
            out += view.markCount() == 0 ? "-" : "?";
            continue;
        }
        // The warning must name the pawn of its own row.
        const RowView& row = view.rows[static_cast<std::size_t>(d)];
        // The -1 check keeps an unknown colour from being looked up as a pawn.
        const std::string prefix =
            (row.pawnId == -1 ? std::string("?") : f.pawn(row.pawnId).playerName) + " will be eliminated in ";
        const std::string suffix = " secs";
        const std::string& w = row.warning;
        // The length test comes first: it demands at least one character between prefix and suffix
        // and keeps the subtraction below from wrapping round.
        if (w.size() <= prefix.size() + suffix.size() || w.compare(0, prefix.size(), prefix) != 0 ||
            w.compare(w.size() - suffix.size(), suffix.size(), suffix) != 0) {
            out += "?" + w;
            continue;
        }
        // What is left is the number: "Pawn will be eliminated in 5 secs" yields "5".
        out += w.substr(prefix.size(), w.size() - prefix.size() - suffix.size());
    }
    return out;
}

}  // namespace hl
