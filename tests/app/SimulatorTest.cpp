// The headless simulator: its arguments, its determinism, and the event log it writes, checked
// against what a match must look like (elimination times, rankings, the end of every match).
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Simulator.h"
#include "support/SimulatorRun.h"

namespace hl {
namespace {

using nlohmann::json;
using Args = std::vector<std::string>;

// The event lines of a run, grouped by match (index 0 is match 1).
std::vector<std::vector<json>> eventsByMatch(const std::string& text) {
    std::vector<std::vector<json>> matches;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const json e = json::parse(line);  // throws, and fails the test, on a bad line
        const int m = e.at("match").get<int>();
        // Match numbers start at 1 and the vector at 0, hence m - 1 below. The vector grows when a
        // higher number turns up, and a number that was skipped leaves an empty entry.
        if (m > static_cast<int>(matches.size())) matches.resize(static_cast<std::size_t>(m));
        matches[static_cast<std::size_t>(m - 1)].push_back(e);
    }
    return matches;
}

// Keeps the order of the log, so entry i is the match's elimination i + 1.
std::vector<double> eliminationTimes(const std::vector<json>& match) {
    std::vector<double> t;
    for (const json& e : match)
        if (e.at("event") == "elimination") t.push_back(e.at("time").get<double>());
    return t;
}

// ---------------------------------------------------------------------------------------------
// Arguments

TEST(SimulatorArgs, ReadsEveryOption) {
    std::string error;
    // The values for matches and fps differ from the defaults checked below, 1 and 60, so an
    // option that was read but not stored would show.
    const auto o = parseSimulatorArgs({"--matches", "4", "--seed", "99", "--fps", "30", "--first-kill", "7",
                                       "--others-kill", "3", "--events", "-", "--canvas", "512", "--timing"},
                                      error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->matches, 4);
    EXPECT_EQ(o->seed, 99u);
    EXPECT_EQ(o->fps, 30);
    EXPECT_EQ(o->firstKill, 7);
    EXPECT_EQ(o->othersKill, 3);
    EXPECT_EQ(o->eventsPath, "-");
    EXPECT_EQ(o->canvasSize, 512);
    EXPECT_TRUE(o->timing);

    // Without arguments the two step times stay unset instead of holding a number, so "not given"
    // can be told from any value a person might type.
    const auto d = parseSimulatorArgs({}, error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->matches, 1);
    EXPECT_EQ(d->fps, 60);
    EXPECT_FALSE(d->firstKill);
    EXPECT_FALSE(d->othersKill);
    EXPECT_EQ(d->eventsPath, "");
}

struct BadArgs {
    Args args;
    const char* mentions;  // the error names what was wrong
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadArgs.
// It makes a failing case show its command line.
void PrintTo(const BadArgs& c, std::ostream* os) {
    for (const std::string& a : c.args) *os << a << ' ';
}

class SimulatorBadArgs : public ::testing::TestWithParam<BadArgs> {};

// The error has to contain the option or the value at fault; a general message would not pass.
TEST_P(SimulatorBadArgs, GiveAMessageAndNoOptions) {
    std::string error;
    EXPECT_FALSE(parseSimulatorArgs(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << "error: " << error;
}

// Besides unknown options and missing values, the cases cover numbers out of range (0 fps, -1
// matches), a number with something after it ("60x"), and a stray word after valid options.
INSTANTIATE_TEST_SUITE_P(Cases, SimulatorBadArgs,
                         ::testing::Values(BadArgs{{"--bogus"}, "--bogus"}, BadArgs{{"--fps", "0"}, "--fps"},
                                           BadArgs{{"--fps", "abc"}, "abc"}, BadArgs{{"--fps", "60x"}, "--fps"},
                                           BadArgs{{"--matches", "-1"}, "--matches"},
                                           BadArgs{{"--matches"}, "--matches"}, BadArgs{{"--seed", "-5"}, "--seed"},
                                           BadArgs{{"--seed"}, "--seed"}, BadArgs{{"--first-kill", "ten"}, "--first-kill"},
                                           BadArgs{{"--events"}, "--events"}, BadArgs{{"--canvas", "64"}, "--canvas"},
                                           BadArgs{{"--matches", "2", "extra"}, "extra"}));

// ---------------------------------------------------------------------------------------------
// Determinism

TEST(Simulator, TheSameSeedGivesTheSameBytesAndAnotherSeedDiffers) {
    // Without --events the run prints its tables, so this half checks the text output and the half
    // below the event log.
    const Args tables = {"--matches", "2", "--seed", "11"};
    const SimRun a = simulate(tables);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(simulate(tables).out, a.out);

    const Args events = {"--matches", "2", "--seed", "11", "--events", "-"};
    const SimRun e = simulate(events);
    ASSERT_EQ(e.code, 0) << e.err;
    EXPECT_EQ(simulate(events).out, e.out);

    // The other seed must change both outputs, or the equalities above would prove nothing about
    // the seed.
    EXPECT_NE(simulate({"--matches", "2", "--seed", "12"}).out, a.out);
    EXPECT_NE(simulate({"--matches", "2", "--seed", "12", "--events", "-"}).out, e.out);
}

// The simulator paints a small canvas; the game a large one. Matches must not notice.
TEST(Simulator, TheCanvasSizeDoesNotChangeTheMatch) {
    // The logs include the scores and percentages of the rankings, so equal bytes mean that
    // neither the course of a match nor its scores depend on the canvas.
    const SimRun small = simulate({"--matches", "3", "--seed", "5", "--canvas", "128", "--events", "-"});
    ASSERT_EQ(small.code, 0) << small.err;
    const SimRun large = simulate({"--matches", "3", "--seed", "5", "--canvas", "1024", "--events", "-"});
    ASSERT_EQ(large.code, 0) << large.err;
    EXPECT_EQ(small.out, large.out);
}

// ---------------------------------------------------------------------------------------------
// Events

void expectRankedList(const json& list, const char* what) {
    // A failed ASSERT returns from this function only, so the calling test goes on with its own
    // checks.
    ASSERT_EQ(list.size(), 7u) << what;
    std::vector<int> ids;
    // Higher than any percentage to be expected, so the first entry passes the order check below.
    double previous = 1e9;
    for (const json& p : list) {
        const int score = p.at("score").get<int>();
        const double percent = p.at("percent").get<double>();
        EXPECT_GE(score, 0) << what;
        // The percentage is the score divided by 64, but at least 0.1: a score of 320 gives 5,
        // while a score of 3 gives 0.047 and is shown as 0.1. Entries at that floor may tie, so
        // the order check allows equal values.
        EXPECT_NEAR(percent, std::max(score / 64.0, 0.1), 1e-4) << what;
        EXPECT_LE(percent, previous) << what << ": highest percentage first";
        previous = percent;
        EXPECT_FALSE(p.at("name").get<std::string>().empty()) << what;
        ids.push_back(p.at("id").get<int>());
    }
    // Sorted first, because the list comes in order of percentage. The comparison then shows that
    // each of the six others and the player, 999, appears exactly once.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 999})) << what;
}

TEST(Simulator, EventsDescribeEveryMatchFromStartToEnd) {
    // Seed 1 wins two of its first four matches and loses two.
    const SimRun r = simulate({"--matches", "4", "--seed", "1", "--events", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto matches = eventsByMatch(r.out);
    ASSERT_EQ(matches.size(), 4u);
    for (std::size_t m = 0; m < matches.size(); ++m) {
        SCOPED_TRACE("match " + std::to_string(m + 1));
        const std::vector<json>& events = matches[m];
        // front() and back() below need events to be there, and a full match has at least a start
        // and an end.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front().at("event"), "match_start");
        EXPECT_EQ(events.front().at("time").get<double>(), 0.0);
        const json& end = events.back();
        ASSERT_EQ(end.at("event"), "match_end");
        const bool won = end.at("winner").get<bool>();
        const json& results = end.at("results");
        expectRankedList(results, "results");
        for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].at("rank").get<int>(), static_cast<int>(i) + 1);

        std::vector<int> victims;
        double last = 0.0;
        for (const json& e : events) {
            const double t = e.at("time").get<double>();
            // Equal times are allowed: the last elimination and the end of the match fall at the
            // same moment.
            EXPECT_GE(t, last) << "events come in time order";
            last = t;
            if (e.at("event") == "pickup") {
                const int pawn = e.at("pawn").get<int>();
                EXPECT_TRUE((pawn >= 1 && pawn <= 6) || pawn == 999) << pawn;
                const std::string kind = e.at("kind").get<std::string>();
                EXPECT_TRUE(kind == "SPEED_UP" || kind == "SCALE_UP" || kind == "TRIPLE_UP") << kind;
            } else if (e.at("event") == "elimination") {
                const int victim = e.at("victim").at("id").get<int>();
                victims.push_back(victim);
                expectRankedList(e.at("ranking"), "ranking");
                // Stays false both when the victim is missing from the ranking and when it is
                // still listed as alive, so either fails the check after the loop.
                bool listedOut = false;
                for (const json& p : e.at("ranking"))
                    if (p.at("id") == victim) {
                        listedOut = !p.at("alive").get<bool>();
                        EXPECT_EQ(p.at("name"), e.at("victim").at("name"));
                    }
                EXPECT_TRUE(listedOut) << "the victim is listed as out";
            }
        }
        // Default steps: 10 s, then 5 s each.
        const std::vector<double> times = eliminationTimes(events);
        // The first elimination, i = 0, comes at 10 s and the sixth, i = 5, at 10 + 25 = 35 s.
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 10.0 + 5.0 * static_cast<double>(i), 1e-3);
        // A win takes all six others out, never the player, and ends at 35 s with the last of
        // them. A loss ends at the player's own elimination, which must be the last in the log.
        if (won) {
            EXPECT_EQ(victims.size(), 6u);
            EXPECT_EQ(std::count(victims.begin(), victims.end(), 999), 0);
            EXPECT_NEAR(end.at("time").get<double>(), 35.0, 1e-3);
        } else {
            ASSERT_FALSE(victims.empty());
            EXPECT_EQ(victims.back(), 999);
            EXPECT_NEAR(end.at("time").get<double>(), times.back(), 1e-3);
        }
    }
}

// The step times stay strings because they are passed on as command line arguments, negative ones
// included.
struct TuningCase {
    const char* first;
    const char* others;
    std::vector<double> times;  // of a won match; a lost one stops early
};
void PrintTo(const TuningCase& c, std::ostream* os) { *os << "--first-kill " << c.first << " --others-kill " << c.others; }

class SimulatorTuning : public ::testing::TestWithParam<TuningCase> {};

TEST_P(SimulatorTuning, StepTimesMoveTheEliminations) {
    const TuningCase& c = GetParam();
    const SimRun r = simulate({"--matches", "3", "--seed", "2", "--fps", "30", "--first-kill", c.first, "--others-kill",
                            c.others, "--events", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& match : eventsByMatch(r.out)) {
        const std::vector<double> times = eliminationTimes(match);
        ASSERT_FALSE(times.empty());
        // A lost match may have fewer eliminations than the case lists, but never more; the loop
        // at the end indexes c.times by them.
        ASSERT_LE(times.size(), c.times.size());
        // A win takes every step; a loss ends at the player's own elimination.
        if (match.back().at("winner").get<bool>()) {
            EXPECT_EQ(times.size(), c.times.size());
        } else {
            EXPECT_NEAR(match.back().at("time").get<double>(), times.back(), 1e-3);
        }
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-3) << "elimination " << i;
    }
}

// Each list starts at the first step and adds the other five times: 3 and 2 give 3, 5, up to 3 + 5
// × 2 = 13. The case with 0 and -4 expects the same times as 1 and 1, so steps below one second
// count as one second.
INSTANTIATE_TEST_SUITE_P(Steps, SimulatorTuning,
                         ::testing::Values(TuningCase{"3", "2", {3, 5, 7, 9, 11, 13}},
                                           TuningCase{"1", "1", {1, 2, 3, 4, 5, 6}},
                                           TuningCase{"0", "-4", {1, 2, 3, 4, 5, 6}},
                                           TuningCase{"12", "8", {12, 20, 28, 36, 44, 52}}));

TEST(Simulator, AShortRunEndsEveryMatchInAWinOrALoss) {
    const SimRun r = simulate({"--matches", "20", "--seed", "3", "--fps", "30"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    int count = 0;
    int won = 0;
    bool summarised = false;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        int match = 0;
        // Room for the seven characters that %7s may read and the terminating zero; the two
        // numbers must change together.
        char outcome[8] = {};
        double seconds = 0.0;
        int total = 0, wins = 0, losses = 0;
        // sscanf returns 3 only for a line that fits the whole pattern, so the rows of the results
        // tables match neither this nor the summary and are passed over.
        if (std::sscanf(line.c_str(), "Match %d: %7s after %lf s", &match, outcome, &seconds) == 3) {
            // Counts while it compares, so the match numbers must run 1, 2, 3 without a gap or a
            // repeat.
            EXPECT_EQ(match, ++count);
            const std::string o = outcome;
            EXPECT_TRUE(o == "won" || o == "lost") << line;
            if (o == "won") {
                ++won;
                EXPECT_DOUBLE_EQ(seconds, 35.0) << line;
            }
        } else if (std::sscanf(line.c_str(), "Summary: %d matches, %d won, %d lost", &total, &wins, &losses) == 3) {
            summarised = true;
            EXPECT_EQ(total, 20);
            EXPECT_EQ(wins, won);
            EXPECT_EQ(losses, 20 - won);
        }
    }
    EXPECT_EQ(count, 20);
    // Without this, a missing or reworded summary line would skip the three checks above
    // unnoticed.
    EXPECT_TRUE(summarised);
}

}  // namespace
}  // namespace hl
