// The synthesised cues: each one sounds, stays in range, starts and ends at rest (no click),
// and the ones a player must tell apart differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/CueBank.h"

namespace hl {
namespace {

struct CueCase {
    Cue cue;
    const char* name;
    double minSeconds, maxSeconds;
};

TEST(CueBank, EveryCueSoundsWithinRangeAndStartsAndEndsAtRest) {
    const CueCase cases[] = {
        {Cue::Pickup, "pickup", 0.1, 0.5},          {Cue::WarningTick, "tick", 0.03, 0.2},
        {Cue::WarningTickMine, "tick (mine)", 0.05, 0.3}, {Cue::Elimination, "elimination", 0.1, 0.6},
        {Cue::PlayerEliminated, "player out", 0.4, 1.5}, {Cue::MatchWon, "won", 0.5, 1.5},
        {Cue::MatchOver, "over", 0.4, 1.5},         {Cue::Button, "button", 0.02, 0.15},
        {Cue::MatchLoop, "loop", 4.0, 16.0},
    };
    for (int rate : {CueBank::kDefaultRate, 44100, 22050}) {
        const CueBank bank(rate);
        ASSERT_EQ(bank.sampleRate(), rate);
        for (const CueCase& c : cases) {
            const auto& pcm = bank.pcm(c.cue);
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            EXPECT_GE(bank.seconds(c.cue), c.minSeconds);
            EXPECT_LE(bank.seconds(c.cue), c.maxSeconds);
            float peak = 0;
            double energy = 0;
            for (float s : pcm) {
                ASSERT_TRUE(std::isfinite(s));
                peak = std::max(peak, std::fabs(s));
                energy += double(s) * s;
            }
            EXPECT_LE(peak, 0.81f);
            EXPECT_GT(peak, 0.3f);
            EXPECT_GT(std::sqrt(energy / double(pcm.size())), 0.02);
            EXPECT_LT(std::fabs(pcm.front()), 0.02f);
            EXPECT_LT(std::fabs(pcm.back()), 0.02f);
        }
        // The loop joins its own start smoothly.
        const auto& loop = bank.pcm(Cue::MatchLoop);
        EXPECT_LT(std::fabs(loop.back() - loop.front()), 0.02f);
    }
}

// Average absolute difference of two sounds over the shorter one.
double difference(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double d = 0;
    for (std::size_t i = 0; i < n; ++i) d += std::fabs(a[i] - b[i]);
    return d / double(n);
}

TEST(CueBank, ThePlayersOwnCuesDifferFromEveryoneElses) {
    const CueBank bank;
    EXPECT_GT(difference(bank.pcm(Cue::PlayerEliminated), bank.pcm(Cue::Elimination)), 0.05);
    EXPECT_GT(difference(bank.pcm(Cue::WarningTickMine), bank.pcm(Cue::WarningTick)), 0.05);
    EXPECT_GT(bank.seconds(Cue::PlayerEliminated), 1.5 * bank.seconds(Cue::Elimination));
    // The same at every start: the bank is synthesised, not random.
    const CueBank again;
    EXPECT_EQ(bank.pcm(Cue::Elimination), again.pcm(Cue::Elimination));
}

}  // namespace
}  // namespace hl
