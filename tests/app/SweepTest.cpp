// Sweep grids as a designer types them: the grid they give, in order, and the refusals a typo
// deserves; and the CSV row of a point.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MatchRunner.h"
#include "RunSummary.h"
#include "Sweep.h"

namespace hl {
namespace {

// The cases below rely on these limits: the two kill keys take whole numbers from -100 to 3600,
// while rewarded-fill takes fractions from 0 to 1.
const std::vector<SweepKey> kKeys = {{"first-kill", -100, 3600, true}, {"others-kill", -100, 3600, true},
                                     {"rewarded-fill", 0, 1, false}};

// Lists the points in index order, so a comparison checks the order of the grid as well as its
// contents.
std::vector<std::vector<double>> grid(const Sweep& s) {
    std::vector<std::vector<double>> points;
    for (std::size_t i = 0; i < s.pointCount(); ++i) points.push_back(s.point(i));
    return points;
}

TEST(Sweep, TheFirstKeyVariesSlowestAndStepsDefaultToOne) {
    std::string error;
    // The first key gives 5, 10, 15 and the second, with no step typed, gives 3, 4, so there are 3
    // x 2 = 6 points.
    const auto s = Sweep::parse("first-kill=5:15:5,others-kill=3:4", kKeys, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(grid(*s), (std::vector<std::vector<double>>{{5, 3}, {5, 4}, {10, 3}, {10, 4}, {15, 3}, {15, 4}}));
    EXPECT_EQ(s->csvHeader(),
              "first-kill,others-kill,matches,won,win_rate,win_rate_low,win_rate_high,mean_survival_s,"
              "median_survival_s,second_chance_share\n");
}

TEST(Sweep, FractionalStepsEndOnTheirLastValueWithoutDrift) {
    std::string error;
    const auto s = Sweep::parse("rewarded-fill=0:1:0.1", kKeys, error);
    ASSERT_TRUE(s) << error;
    // Both ends count, so 0 to 1 by 0.1 is 11 points. Adding 0.1 ten times in doubles stops just
    // short of 1, and 3 * 0.1 is slightly above 0.3, so the third and last labels show whether
    // such error leaks out.
    ASSERT_EQ(s->pointCount(), 11u);
    EXPECT_EQ(Sweep::formatValue(s->point(3)[0]), "0.3");
    EXPECT_EQ(Sweep::formatValue(s->point(10)[0]), "1");
}

// Labels are the values as typed, however small the step: rounding them to a fixed number of
// decimals once gave six rows all labelled 0.
TEST(Sweep, LabelsKeepEveryDigitTheGridNeedsAndNoFloatNoise) {
    const struct {
        const char* grid;
        std::vector<std::string> labels;
    } cases[] = {
        {"rewarded-fill=0:0.0000005:0.0000001", {"0", "0.0000001", "0.0000002", "0.0000003", "0.0000004", "0.0000005"}},
        {"rewarded-fill=0.7:1:0.1", {"0.7", "0.8", "0.9", "1"}},
        {"rewarded-fill=0.125:0.5:0.125", {"0.125", "0.25", "0.375", "0.5"}},
        {"first-kill=-3:3:3", {"-3", "0", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        std::string error;
        const auto s = Sweep::parse(c.grid, kKeys, error);
        ASSERT_TRUE(s) << error;
        std::vector<std::string> labels;
        // Each grid here has one key, so element 0 is the whole point.
        for (std::size_t i = 0; i < s->pointCount(); ++i) labels.push_back(Sweep::formatValue(s->point(i)[0]));
        EXPECT_EQ(labels, c.labels);
    }
}

struct BadGrid {
    const char* grid;
    // A part of the expected message, not all of it, so the wording around it is free to change.
    const char* says;
};

TEST(Sweep, RefusesWhatCannotBeMeant) {
    // Some cases depend on arithmetic. 0:200 by 0:100 is 201 x 101 = 20301 points, over the limit
    // of 10000. 0:2:0.5 runs 0, 0.5, 1, 1.5, and the message names 1.5, the first value out of
    // range, not the typed end 2. A trailing comma leaves an empty item, reported as the key ''.
    const std::vector<BadGrid> cases = {
        {"", "KEY=FROM:TO"},
        {"speed=1:2", "unknown key 'speed'"},
        {"first-kill=5", "not KEY=FROM:TO"},
        {"first-kill=5:x", "not KEY=FROM:TO"},
        {"first-kill=9:5", "FROM <= TO"},
        {"first-kill=1:5:0", "STEP above 0"},
        {"first-kill=1:5:-1", "STEP above 0"},
        {"first-kill=1:2:0.5", "whole numbers"},
        {"rewarded-fill=0:2:0.5", "from 0 to 1, not 1.5"},
        {"first-kill=1:2,first-kill=3:4", "given twice"},
        {"first-kill=0:200,others-kill=0:100", "more than 10000 points"},
        {"first-kill=1:5,", "unknown key ''"},
    };
    for (const BadGrid& c : cases) {
        std::string error;
        EXPECT_FALSE(Sweep::parse(c.grid, kKeys, error)) << c.grid;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.grid << ": " << error;
    }
}

TEST(Sweep, ACsvRowHasThePointThenItsFigures) {
    std::string error;
    const auto s = Sweep::parse("first-kill=5:6,others-kill=2:3", kKeys, error);
    ASSERT_TRUE(s) << error;
    RunSummary summary;
    MatchRecord win;
    win.won = true;
    win.placing = 1;
    win.survival = win.seconds = 20.0;
    MatchRecord loss;
    loss.placing = 6;
    loss.survival = loss.seconds = 10.0;
    loss.secondChanceTaken = true;
    summary.add(win);
    summary.add(loss);
    // The points run (5,2), (5,3), (6,2), (6,3), so index 2 starts the row with 6,2. One win in
    // two matches is 0.5000, and 0.0945 to 0.9055 is its 95 % Wilson interval. Survival times of
    // 20 and 10 have both mean and median 15, and one second chance in two matches is 0.5000.
    EXPECT_EQ(s->csvRow(2, summary), "6,2,2,1,0.5000,0.0945,0.9055,15.000,15.000,0.5000\n");
}

}  // namespace
}  // namespace hl
