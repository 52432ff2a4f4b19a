// What a player hears over whole seeded headless matches: the loop under the match, a tick for
// every warning second (the player's own when it is in danger), an elimination cue for each
// pawn that goes, the player's own distinct, and the end of the match, each at its moment.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/CueOutput.h"
#include "audio/CuePlayer.h"
#include "match/GameController.h"
#include "platform/UIButton.h"
#include "services/AdvertisementManager.h"
#include "support/FlowFixture.h"

namespace hl {
namespace {

// Each call with its time; heard() gives "second:cue", seconds counted from the match start.
struct Recorder : CueOutput {
    explicit Recorder(FlowFixture& f) : f(f) {}
    void play(Cue cue, float gain) override {
        EXPECT_GT(gain, 0.0f);
        EXPECT_LE(gain, 1.0f);
        note(name(cue));
    }
    void startLoop(Cue cue, float) override { note(cue == Cue::MatchLoop ? "loop+" : "?loop"); }
    void stopLoop() override { note("loop-"); }
    static const char* name(Cue cue) {
        switch (cue) {
            case Cue::Pickup: return "pickup";
            case Cue::WarningTick: return "tick";
            case Cue::WarningTickMine: return "TICK";
            case Cue::Elimination: return "out";
            case Cue::PlayerEliminated: return "OUT";
            case Cue::MatchWon: return "won";
            case Cue::MatchOver: return "over";
            case Cue::Button: return "button";
            case Cue::MatchLoop: return "loop";
        }
        return "?";
    }
    void note(const char* what) { calls.emplace_back(f.now(), what); }
    std::string heard() const {
        std::string out;
        for (const auto& [when, what] : calls) {
            if (!out.empty()) out += ' ';
            out += std::to_string(std::lround(when - f.matchStart));
            out += ':';
            out += what;
        }
        return out;
    }
    FlowFixture& f;
    std::vector<std::pair<double, std::string>> calls;
};

struct Played {
    FlowFixture f;
    Recorder out{f};
    CuePlayer cues{out};
    Played() { f.h.game->observer = &cues; }
    ~Played() { f.h.game->observer = nullptr; }
};

TEST(CuePlayer, ALostMatchTicksInThePlayersVoiceThenEndsOnItsOwnElimination) {
    Played p;
    p.f.start();
    p.f.freeze();  // the player's pawn stands last in the list, at the floor with everyone
    p.f.runUntil(12.0);
    ASSERT_TRUE(p.f.resultsShown());
    EXPECT_EQ(p.out.heard(), "0:loop+ 5:TICK 6:TICK 7:TICK 8:TICK 9:TICK 10:loop- 10:OUT 10:loop-")
        << "no second end-of-match cue over the player's own";
}

TEST(CuePlayer, ADeclinedOfferEndsWithTheMatchOverCueWhenTheResultsCome) {
    Played p;
    p.f.start();
    p.f.freeze();
    p.f.h.ads->primary_isRewardedReady = true;
    p.f.runUntil(12.0);
    ASSERT_TRUE(p.f.offerShown());
    p.f.h.declineButton->click();
    EXPECT_EQ(p.out.heard(), "0:loop+ 5:TICK 6:TICK 7:TICK 8:TICK 9:TICK 10:loop- 10:OUT 10:loop- 12:loop- 12:over");
}

TEST(CuePlayer, AWonMatchTicksForEachBotItsEliminationAndTheWin) {
    Played p;
    p.f.start();
    p.f.freeze();
    p.f.giveCells(999, 500);
    for (int id = 1; id <= 6; ++id) p.f.giveCells(id, 10 * id);  // bot 1 goes first, then 2, ...
    p.f.runUntil(36.0);
    ASSERT_TRUE(p.f.resultsShown());
    std::ostringstream want;
    want << "0:loop+ 5:tick 6:tick 7:tick 8:tick 9:tick 10:out";
    for (int step = 0; step < 5; ++step) {
        const int end = 15 + 5 * step;
        for (int s = end - 4; s < end; ++s) want << ' ' << s << ":tick";
        want << ' ' << end << ":out";
    }
    want << " 35:loop- 35:won";
    EXPECT_EQ(p.out.heard(), want.str());
}

}  // namespace
}  // namespace hl
