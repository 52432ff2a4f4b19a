// A watched match is the simulator's match: played headless frame by frame as a host would,
// it ends on the table the simulator's run prints for that match, for several seeds and
// matches (the window's own test checks the same through the real binary).
#include "frontend/WatchedMatch.h"

#include <gtest/gtest.h>

#include "MatchRunner.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

TEST(WatchedMatchTest, EndsOnTheSimulatorsResultsTableForThatMatch) {
    const struct {
        std::uint64_t seed;
        int match;
    } cases[] = {{5, 1}, {5, 3}, {17, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", match " + std::to_string(c.match));
        MatchSetup setup;
        const MatchRecord record = playMatch(setup, c.seed, c.match);
        ASSERT_TRUE(record.problem.empty()) << record.problem;

        CaptureLog log;
        WatchRequest request;
        request.runSeed = c.seed;
        request.match = c.match;
        SceneOptions options;
        options.canvasSize = setup.canvasSize;
        WatchedMatch watched(request, log, options);
        watched.begin();
        int frames = 0;
        while (!watched.results() && frames < 60 * 600) {
            watched.frame();
            ++frames;
        }
        ASSERT_NE(watched.results(), nullptr) << "no results after " << frames << " frames";
        EXPECT_EQ(*watched.results(), record.table);
        // The window goes on drawing the results for a while; the table stays as it was.
        for (int i = 0; i < 120; ++i) watched.frame();
        EXPECT_EQ(*watched.results(), record.table);
    }
}

}  // namespace
}  // namespace hl
