// What a run's summary says: the win rate's interval against worked figures, placings, survival
// and second chances from a handful of known matches, as text and as JSON.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "MatchRunner.h"
#include "PartialResult.h"
#include "RunSummary.h"

namespace hl {
namespace {

// Checks that a run's summary gives the right figures and that they survive being written out and
// read back. The interval is tested on its own against worked values; four fixed matches then feed
// the accumulators, the text and the JSON. Two further paths turn results into strings and back:
// partial summaries, which are appended to one another, and single match records. Both paths also
// have to refuse input that is inconsistent or has the wrong length.
struct WilsonCase {
    int wins, trials;
    double low, high;
};

TEST(WilsonInterval, MatchesWorkedFiguresAndStaysInsideZeroToOne) {
    // Worked by hand from the score interval with z = 1.96.
    const std::vector<WilsonCase> cases = {
        {569, 1000, 0.5381, 0.5994}, {0, 10, 0.0, 0.2775}, {10, 10, 0.7225, 1.0}, {1, 2, 0.0945, 0.9055},
        {0, 0, 0.0, 1.0},  // nothing known; before, a certain 0 %
    };
    // For 1 of 2 the centre is 0.5 and the half width is 1.96 / (1 + 3.8416 / 2) * sqrt(0.25 / 2 +
    // 3.8416 / 16), about 0.4055, which gives 0.0945 to 0.9055.
    for (const WilsonCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + " of " + std::to_string(c.trials));
        const RateInterval w = wilsonInterval(c.wins, c.trials);
        EXPECT_NEAR(w.low, c.low, 1e-4);
        EXPECT_NEAR(w.high, c.high, 1e-4);
        // No tolerance here, unlike the two checks above: at 0 of 10 and 10 of 10 the rate sits on
        // an end of the interval, so a rounding error that pushed that end past it would fail.
        EXPECT_LE(w.low, w.rate);
        EXPECT_GE(w.high, w.rate);
    }
}

// Survival and match length are separate arguments because a match can run on after the player is
// out, as in the 9 s of a 31.1 s match below.
MatchRecord record(bool won, int placing, double survival, double seconds, bool offered = false, bool taken = false) {
    MatchRecord r;
    r.won = won;
    r.placing = placing;
    r.survival = survival;
    r.seconds = seconds;
    r.secondChanceOffered = offered;
    r.secondChanceTaken = taken;
    return r;
}

// googletest builds the fixture anew for each test, so every one starts from these same four
// matches. Their survival times are added out of order, so a median taken without sorting would
// come out wrong.
struct FourMatches : ::testing::Test {
    FourMatches() {
        s.add(record(true, 1, 35.0, 35.0));
        s.add(record(false, 7, 10.0, 10.0, true, false));
        s.add(record(false, 3, 30.0, 30.0, true, true));
        s.add(record(true, 1, 41.0, 41.0, true, true));
    }
    RunSummary s;
};

TEST_F(FourMatches, CountsPlacingsSurvivalAndSecondChances) {
    EXPECT_EQ(s.matches(), 4);
    EXPECT_EQ(s.won(), 2);
    // Slot 0 holds first places: placings 1, 7, 3 and 1 give two in slot 0 and one each in slots 2
    // and 6.
    EXPECT_EQ(s.placings(), (std::array<int, 7>{2, 0, 1, 0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(s.meanSurvival(), 29.0);
    EXPECT_DOUBLE_EQ(s.medianSurvival(), 32.5);  // between 30 and 35
    EXPECT_EQ(s.secondChancesOffered(), 3);
    EXPECT_EQ(s.secondChancesTaken(), 2);
    EXPECT_DOUBLE_EQ(s.matchSeconds(), 116.0);
}

TEST_F(FourMatches, TextNamesEveryFigureAPersonLooksFor) {
    const std::string t = s.text(7, 60);
    // Each piece is looked up on its own, so the order of the lines is not checked here. The
    // second chance share divides by all 4 matches, not by the 3 offers.
    for (const char* expected :
         {"The player over 4 matches:\n", "  Win rate        50.0 %  (95 % interval 15.0 % to 85.0 %)\n",
          "  Placing            1st     2nd     3rd     4th     5th     6th     7th\n",
          "  Matches              2       0       1       0       0       0       1\n",
          "  Share            50.0%    0.0%   25.0%    0.0%    0.0%    0.0%   25.0%\n",
          "  Survival       mean 29.0 s, median 32.5 s\n",
          "  Second chance  taken in 2 of 4 matches (50.0 %), offered in 3\n"})
        EXPECT_NE(t.find(expected), std::string::npos) << "missing: " << expected << "in:\n" << t;
    const std::string last = "Summary: 4 matches, 2 won, 2 lost, 116.0 match-seconds, seed 7, 60 fps\n";
    // Without this guard a shorter text would wrap the unsigned subtraction below, and substr
    // would throw instead of the test failing with a message.
    ASSERT_GE(t.size(), last.size());
    EXPECT_EQ(t.substr(t.size() - last.size()), last) << "the one-line summary comes last";
}

TEST_F(FourMatches, JsonCarriesTheSameFigures) {
    const nlohmann::json j = nlohmann::json::parse(s.json(7, 60));
    EXPECT_EQ(j.at("matches"), 4);
    EXPECT_EQ(j.at("won"), 2);
    EXPECT_EQ(j.at("win_rate"), 0.5);
    // Compared exactly, while the unrounded ends are about 0.15003 and 0.84997, so the JSON has to
    // carry rounded figures.
    EXPECT_EQ(j.at("win_rate_95"), (nlohmann::json{0.15, 0.85}));
    EXPECT_EQ(j.at("placings").at("counts"), (nlohmann::json{2, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(j.at("placings").at("shares"), (nlohmann::json{0.5, 0.0, 0.25, 0.0, 0.0, 0.0, 0.25}));
    EXPECT_EQ(j.at("survival_seconds").at("median"), 32.5);
    EXPECT_EQ(j.at("second_chance").at("taken"), 2);
    EXPECT_EQ(j.at("second_chance").at("share"), 0.5);
}

// A sweep's point split between two shards: each part written as a shard writes it, read back
// and appended, says what the point's matches added one by one say, to the last digit.
TEST(RunSummaryParts, TwoPartsReadBackAndAppendedAreTheWhole) {
    // Survival times as the scripted clock sums them: not round numbers.
    const std::vector<MatchRecord> matches = {
        record(true, 1, 35.00000182539225, 35.00000182539225), record(false, 7, 9.000000469386578, 31.1, true),
        record(false, 3, 0.1 + 0.2, 12.0, true, true),      record(true, 1, 41.0, 41.0, true, true),
        record(false, 2, 1.0 / 3.0, 20.5)};
    RunSummary whole, first, second;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        // The first part gets two matches and the second three, so a merge that weighted both
        // parts alike would get the mean wrong.
        whole.add(matches[i]);
        (i < 2 ? first : second).add(matches[i]);
    }
    RunSummary merged;
    for (const RunSummary* part : {&first, &second}) {
        PartialResult::Line line;
        std::string error;
        ASSERT_TRUE(PartialResult::readLine(PartialResult::point(4, 1, *part), line, error)) << error;
        ASSERT_EQ(line.kind, PartialResult::Kind::Point);
        EXPECT_EQ(line.point, 4u);
        merged.append(line.summary);
    }
    // Equality is exact on purpose: 0.1 + 0.2 and 1.0 / 3.0 need up to 17 significant digits to
    // come back as the same double, so a shorter spelling in the partial result fails here.
    EXPECT_EQ(merged.figures().survival, whole.figures().survival);
    EXPECT_EQ(merged.meanSurvival(), whole.meanSurvival());
    EXPECT_EQ(merged.medianSurvival(), whole.medianSurvival());
    EXPECT_EQ(merged.text(1, 60), whole.text(1, 60));
    EXPECT_EQ(merged.json(1, 60), whole.json(1, 60));
}

TEST(RunSummaryParts, FiguresThatCannotBelongToOneRunAreRefused) {
    RunSummary::Figures good;
    good.matches = 2;
    good.won = 1;
    good.placings = {1, 0, 0, 0, 0, 1, 0};
    good.survival = {30.0, 12.5};
    good.offered = 1;
    good.taken = 1;
    good.matchSeconds = 42.5;
    // The untouched figures must pass first, or the refusals below could come from a bad starting
    // point rather than from the one fault each applies.
    EXPECT_TRUE(RunSummary::fromFigures(good));
    const std::vector<std::pair<const char*, void (*)(RunSummary::Figures&)>> faults = {
        {"more wins than matches", [](RunSummary::Figures& f) { f.won = 3; }},
        {"a negative count", [](RunSummary::Figures& f) { f.offered = -1; }},
        {"more taken than matches", [](RunSummary::Figures& f) { f.taken = 3; }},
        {"placings beyond the matches", [](RunSummary::Figures& f) { f.placings[2] = 1; }},
        {"a survival time missing", [](RunSummary::Figures& f) { f.survival.pop_back(); }},
        {"a survival time that is no number", [](RunSummary::Figures& f) { f.survival[0] = std::nan(""); }},
    };
    for (const auto& [name, fault] : faults) {
        RunSummary::Figures f = good;
        fault(f);
        EXPECT_FALSE(RunSummary::fromFigures(f)) << name;
    }
}

TEST(MatchRecordBytes, ReadBackWholeAndRefuseATruncatedRecord) {
    MatchRecord r;
    r.match = 12;
    r.problem = "";
    r.won = true;
    r.placing = 1;
    r.seconds = 35.25;
    r.survival = 35.25;
    r.table = "Match 12: won after 35.2 s\n";
    r.events = "{\"event\":\"match_start\"}\n";
    r.log = "FIRST_ONE_KILL_SECONDS  (15)\n";
    r.groundWidth = 2;
    r.groundHeight = 1;
    // Two texels, to agree with the 2 by 1 size set above.
    r.ground = {0x11223344u, 0xffffffffu};
    const std::string bytes = r.toBytes();
    MatchRecord back;
    ASSERT_TRUE(MatchRecord::fromBytes(bytes, back));
    EXPECT_EQ(back.toBytes(), bytes);
    // A field that toBytes left out would still give equal bytes on both sides, so the table and
    // the ground are also compared directly.
    EXPECT_EQ(back.table, r.table);
    EXPECT_EQ(back.ground, r.ground);
    MatchRecord cut;
    // One byte too few and one too many are both refused, so a record has to fill its bytes
    // exactly.
    EXPECT_FALSE(MatchRecord::fromBytes(bytes.substr(0, bytes.size() - 1), cut));
    EXPECT_FALSE(MatchRecord::fromBytes(bytes + "x", cut));
}

}  // namespace
}  // namespace hl
