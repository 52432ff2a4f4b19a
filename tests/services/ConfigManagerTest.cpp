// Remote tuning against a scripted analytics client: which texts count as values, what a pass
// applies, when it asks, and a seeded match played with the values it fetched.
#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/ColorMap.h"
#include "match/PlayerController.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"
#include "support/ServicesFixture.h"

namespace hl {
namespace {

// A table of texts goes straight to the parser; the other tests launch through ServicesFixture,
// whose callback fills the fake analytics client beforehand, because the first pass already runs
// at 0 s. Simulated time then moves with runFor or step, and passes come every 2 s until one finds
// a value for all three keys. Results are read from ConfigManager's static tunables, the ad
// scheduler's two gaps and the log. The last tests carry the fetched values into a match and time
// its eliminations or its end.
struct ParseCase {
    const char* text;
    std::optional<int> value;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class RemoteIntParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RemoteIntParse, TakesDecimalIntegersOnly) { EXPECT_EQ(parseRemoteInt(GetParam().text), GetParam().value); }

// Blanks around the number are dropped, blanks inside it are not: " 12 " gives 12, while "1 000"
// and "- 1" are refused. The limits are tried on both sides: 2147483647 parses, and 2147483648,
// one more, is refused rather than wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(
    Texts, RemoteIntParse,
    ::testing::Values(ParseCase{"12", 12}, ParseCase{" 12 ", 12}, ParseCase{"\t12\r\n", 12}, ParseCase{"+7", 7},
                      ParseCase{"-3", -3}, ParseCase{"0", 0}, ParseCase{"007", 7}, ParseCase{" -0 ", 0},
                      ParseCase{"2147483647", INT_MAX}, ParseCase{"-2147483648", INT_MIN},
                      ParseCase{"2147483648", std::nullopt}, ParseCase{"-2147483649", std::nullopt},
                      ParseCase{"99999999999999999999", std::nullopt}, ParseCase{"12.5", std::nullopt},
                      ParseCase{"12.0", std::nullopt}, ParseCase{"1,000", std::nullopt},
                      ParseCase{"1 000", std::nullopt}, ParseCase{"Default", std::nullopt},
                      ParseCase{"twelve", std::nullopt}, ParseCase{"12a", std::nullopt},
                      ParseCase{"0x10", std::nullopt}, ParseCase{"1e3", std::nullopt}, ParseCase{"", std::nullopt},
                      ParseCase{"   ", std::nullopt}, ParseCase{"+", std::nullopt}, ParseCase{"-", std::nullopt},
                      ParseCase{"+-1", std::nullopt}, ParseCase{"-+1", std::nullopt}, ParseCase{"--1", std::nullopt},
                      ParseCase{"- 1", std::nullopt}, ParseCase{"\xef\xbc\x91\xef\xbc\x92", std::nullopt}));

// What one launch ends up with after the remote values have been asked for a while.
struct TuningCase {
    const char* name;
    std::map<std::string, std::string> values;
    int firstKill, othersKill, ad2ad;      // the tunables
    int firstAdTime, adToAdTime;           // the scheduler's gaps
    // True once all three keys have a value, even if each text is then refused, as in the "empty
    // texts" case.
    bool retrieved;
};
void PrintTo(const TuningCase& c, std::ostream* os) { *os << c.name; }

class RemoteTuning : public ::testing::TestWithParam<TuningCase> {};

// Nine seconds cover the passes at 0, 2, 4, 6 and 8 s, so a complete set has later chances to be
// applied twice, and an incomplete one to be applied in part.
TEST_P(RemoteTuning, AppliesAWholeSetOrNothing) {
    const TuningCase& c = GetParam();
    ServicesFixture f([&c](ServiceClients& s) {
        for (const auto& [k, v] : c.values) s.analytics.values[k] = v;
    });
    f.backend.runFor(9.0);
    EXPECT_EQ(ConfigManager::instance->isConfigRetrieved, c.retrieved);
    EXPECT_EQ(ConfigManager::FIRST_ONE_KILL_SECONDS, c.firstKill);
    EXPECT_EQ(ConfigManager::REAMINING_KILL_SECONDS, c.othersKill);
    EXPECT_EQ(ConfigManager::AD2AD_TIME, c.ad2ad);
    // Both gaps take the single ad2adTime tunable when a set is applied. Without one the scheduler
    // keeps its own 7 and 23, not the tunable's default of 20.
    EXPECT_EQ(f.h.ads->FIRST_AD_TIME, c.firstAdTime);
    EXPECT_EQ(f.h.ads->AD2AD_TIME, c.adToAdTime);
    std::vector<std::string> tuned;
    for (const std::string& l : f.log.lines)
        if (l.find("  (") != std::string::npos) tuned.push_back(l);
    if (c.retrieved) {
        // The whole list is compared, so the lines must come in this order and once each, with the
        // default shown where a text was refused.
        EXPECT_EQ(tuned, (std::vector<std::string>{"FIRST_ONE_KILL_SECONDS  (" + std::to_string(c.firstKill) + ")",
                                                   "REAMINING_KILL_SECONDS  (" + std::to_string(c.othersKill) + ")",
                                                   "AD2AD_TIME  (" + std::to_string(c.ad2ad) + ")"}));
    } else {
        EXPECT_TRUE(tuned.empty());
    }
}

// Lower-case "default" counts as a missing key and holds back the whole set, while "Default" is a
// value that fails to parse and costs only its own tunable. In "letters for the gap" the set is
// complete, so the refused text still moves the scheduler from 7 and 23 to the default 20. The
// range limit binds the two steps only: ad2adTime passes as -1 and as 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, RemoteTuning,
    ::testing::Values(
        TuningCase{"all three", {{"first_kill", "15"}, {"others_kill", "4"}, {"ad2adTime", "30"}}, 15, 4, 30, 30, 30, true},
        TuningCase{"none", {}, 10, 5, 20, 7, 23, false},
        TuningCase{"only two", {{"first_kill", "15"}, {"others_kill", "4"}}, 10, 5, 20, 7, 23, false},
        TuningCase{"default is missing", {{"first_kill", "default"}, {"others_kill", "4"}, {"ad2adTime", "30"}}, 10, 5, 20, 7, 23, false},
        TuningCase{"Default is a word", {{"first_kill", "Default"}, {"others_kill", "4"}, {"ad2adTime", "30"}}, 10, 4, 30, 30, 30, true},
        TuningCase{"letters for the gap", {{"first_kill", "15"}, {"others_kill", "4"}, {"ad2adTime", "thirty"}}, 15, 4, 20, 20, 20, true},
        TuningCase{"blanks and a point", {{"first_kill", " 12 "}, {"others_kill", "12.5"}, {"ad2adTime", "25"}}, 12, 5, 25, 25, 25, true},
        TuningCase{"zero and negative as they come", {{"first_kill", "0"}, {"others_kill", "-2"}, {"ad2adTime", "-1"}}, 0, -2, -1, -1, -1, true},
        TuningCase{"empty texts", {{"first_kill", ""}, {"others_kill", ""}, {"ad2adTime", ""}}, 10, 5, 20, 20, 20, true},
        // The steps the clock counts are -100 to 3600 s; past them a step keeps its default.
        TuningCase{"the ends of the steps' range", {{"first_kill", "-100"}, {"others_kill", "3600"}, {"ad2adTime", "30"}}, -100, 3600, 30, 30, 30, true},
        TuningCase{"just past them", {{"first_kill", "3601"}, {"others_kill", "-101"}, {"ad2adTime", "30"}}, 10, 5, 30, 30, 30, true},
        TuningCase{"the 32-bit extremes", {{"first_kill", "-2147483648"}, {"others_kill", "2147483647"}, {"ad2adTime", "2147483647"}}, 10, 5, INT_MAX, INT_MAX, INT_MAX, true}));

// Before, a refused value left only the default in the tuned lines: an operator's 4000 s step
// read as if no value had been sent.
TEST(RemoteTuning, EachRefusedValueSaysWhyInOneLine) {
    ServicesFixture f([](ServiceClients& s) {
        // The third text ends in a line break and two bytes outside ASCII; each of the three
        // becomes one question mark in the log, which keeps the message on one line.
        s.analytics.values = {{"first_kill", "3601"}, {"others_kill", "12.5"}, {"ad2adTime", "thirty\n\xc2\x9b"}};
    });
    // The passes due at 0 and 2 s fit in here, yet each refusal is logged once: a refused text
    // does not leave its key missing, so the first pass completes the set.
    f.backend.runFor(3.0);
    std::vector<std::string> refused;
    for (const std::string& l : f.log.lines)
        if (l.starts_with("remote value")) refused.push_back(l);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "remote value first_kill \"3601\" is outside -100 to 3600 seconds; keeping 10",
                           "remote value others_kill \"12.5\" is not a whole number; keeping 5",
                           "remote value ad2adTime \"thirty???\" is not a whole number; keeping 20"}));
    ServicesFixture good([](ServiceClients& s) {
        s.analytics.values = {{"first_kill", "-100"}, {"others_kill", "3600"}, {"ad2adTime", "0"}};
    });
    good.backend.runFor(3.0);
    for (const std::string& l : good.log.lines) EXPECT_FALSE(l.starts_with("remote value")) << l;
}

// Keeps the order of the asks and any repeats, so comparing the result with a list of times also
// shows that a key is asked once per pass.
std::vector<double> timesAsked(const FakeAnalytics& a, const std::string& key) {
    std::vector<double> t;
    for (const FakeAnalytics::Ask& ask : a.asks)
        if (ask.key == key) t.push_back(ask.time);
    return t;
}

TEST(RemoteTuningPoll, AsksEveryTwoSecondsForTheWholeRunWhileAKeyIsMissing) {
    ServicesFixture f([](ServiceClients& s) { s.analytics.values = {{"first_kill", "15"}, {"ad2adTime", "30"}}; });
    EXPECT_EQ(f.analytics.initializeCalls, 1);
    f.backend.runFor(60.0);
    std::vector<double> expected;
    for (int t = 0; t <= 60; t += 2) expected.push_back(t);
    EXPECT_EQ(timesAsked(f.analytics, "first_kill"), expected);
    EXPECT_EQ(timesAsked(f.analytics, "others_kill"), expected);
    EXPECT_EQ(timesAsked(f.analytics, "ad2adTime"), expected);
    ASSERT_GE(f.analytics.asks.size(), 3u);
    EXPECT_EQ(f.analytics.asks[0].key, "first_kill");
    EXPECT_EQ(f.analytics.asks[1].key, "others_kill");
    EXPECT_EQ(f.analytics.asks[2].key, "ad2adTime");
    // first_kill was there with 15 on each pass, yet it is held back by the missing others_kill.
    EXPECT_EQ(ConfigManager::FIRST_ONE_KILL_SECONDS, 10);
    EXPECT_EQ(f.h.ads->FIRST_AD_TIME, 7);
}

TEST(RemoteTuningPoll, AValueArrivingMidRunIsAppliedAtTheNextPassAndNeverAskedAgain) {
    ServicesFixture f([](ServiceClients& s) { s.analytics.values = {{"first_kill", "15"}, {"others_kill", "4"}}; });
    f.backend.runFor(5.0);
    // The passes at 0, 2 and 4 s have found this key missing; the next is due at 6 s.
    f.analytics.values["ad2adTime"] = "30";
    // 5 + 0.875 is 5.875 s, just short of that pass; the 0.125 s below brings the time to exactly
    // 6, as these fractions are not rounded in binary.
    f.backend.runFor(0.875);
    EXPECT_FALSE(ConfigManager::instance->isConfigRetrieved) << "the pass at 6 s has not run yet";
    f.backend.runFor(0.125);
    EXPECT_TRUE(ConfigManager::instance->isConfigRetrieved);
    EXPECT_EQ(f.h.ads->AD2AD_TIME, 30);
    // A value changed after the set was applied must have no effect: the asks end at 6 s and the
    // gap stays 30.
    f.analytics.values["ad2adTime"] = "40";
    f.backend.runFor(20.0);
    EXPECT_EQ(timesAsked(f.analytics, "ad2adTime"), (std::vector<double>{0, 2, 4, 6}));
    EXPECT_EQ(f.h.ads->AD2AD_TIME, 30);
    EXPECT_FALSE(ConfigManager::instance->isRoutineRunning(ConfigManager::CONTROL_ROUTINE));
}

TEST(RemoteTuningPoll, WithoutAnAnalyticsClientTheDefaultsHold) {
    ServicesFixture f([](ServiceClients& s) { s.withAnalytics = false; });
    f.backend.runFor(5.0);
    EXPECT_FALSE(ConfigManager::instance->isConfigRetrieved);
    // The tunables are static and outlive a fixture, so this also fails if a 15 from an earlier
    // test is carried over.
    EXPECT_EQ(ConfigManager::FIRST_ONE_KILL_SECONDS, 10);
    EXPECT_EQ(f.h.ads->AD2AD_TIME, 23);
}

// The values 15, 4 and 30 on a seeded match: the first elimination after 15 s, the next 4 s
// later; and the first ad after 30 s, not 7.
TEST(RemoteTuningMatch, FetchedValuesSetTheEliminationStepsAndBothGaps) {
    ServicesFixture f([](ServiceClients& s) {
        s.analytics.values = {{"first_kill", "15"}, {"others_kill", "4"}, {"ad2adTime", "30"}};
    });
    EXPECT_TRUE(f.log.contains("FIRST_ONE_KILL_SECONDS  (15)"));
    f.primary.makeReady("video");
    // An ad is ready from the start, so a missing show here and at 29.875 s comes from the 30 s
    // gap and not from an empty client.
    f.h.ads->showInterstitial(true);  // at 0 s
    f.backend.runFor(29.875);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(std::count(f.primary.calls.begin(), f.primary.calls.end(), "show"), 0);
    f.backend.runFor(0.125);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(std::count(f.primary.calls.begin(), f.primary.calls.end(), "show"), 1);

    f.start();
    f.freeze();
    // The two bots with the fewest cells, 6 with 10 and 5 with 20, are the ones expected to be out
    // at the end.
    const int cells[] = {60, 50, 40, 30, 20, 10};  // bots 1 to 6; the player leads
    for (int id = 1; id <= 6; ++id) f.giveCells(id, cells[id - 1]);
    f.giveCells(999, 100);
    std::vector<double> eliminations;
    std::vector<int> out = f.eliminated();
    // The 40 s limit ends the loop if an elimination never comes; the comparison below then fails
    // instead of the test hanging.
    while (eliminations.size() < 2 && f.sinceStart() < 40.0) {
        f.backend.step();
        if (f.eliminated() != out) {
            out = f.eliminated();
            eliminations.push_back(f.sinceStart());
        }
    }
    EXPECT_EQ(eliminations, (std::vector<double>{15.0, 19.0}));
    EXPECT_EQ(out, (std::vector<int>{5, 6}));
}

// Values from outside at the ends of the 32-bit range: the clock neither overflows (-2147483648
// minus one tick) nor counts for 68 years; the steps keep their defaults and the match that a
// leading player wins ends at 35 s, as with no remote values at all.
TEST(RemoteTuningMatch, StepsBeyondWhatTheClockCountsKeepTheDefaultsAndTheMatchEndsOnTime) {
    // The pairs are swapped so that each extreme is tried both as the first step and as the later
    // one.
    for (const auto& [first, others] : {std::pair{"-2147483648", "2147483647"}, std::pair{"2147483647", "-2147483648"}}) {
        SCOPED_TRACE(std::string(first) + " then " + others);
        ServicesFixture f([&](ServiceClients& s) {
            s.analytics.values = {{"first_kill", first}, {"others_kill", others}, {"ad2adTime", "30"}};
        });
        f.start();
        f.freeze();
        f.giveCells(999, 100);
        while (!f.resultsShown() && f.sinceStart() < 120.0) f.backend.step();
        EXPECT_TRUE(f.resultsShown()) << "no end after " << f.sinceStart() << " s";
        // The first of six bots goes after 10 s and the other five at 5 s intervals: 10 + 5 * 5 =
        // 35.
        EXPECT_NEAR(f.sinceStart(), 35.0, 1e-3);
        // The player must still be alive, so the match ended by outlasting the bots and not by a
        // loss.
        EXPECT_FALSE(f.pawn(999).isPlayerKilled());
    }
}

}  // namespace
}  // namespace hl
