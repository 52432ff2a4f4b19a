// The one frame-clock rule of every host: the wall clock's step is the time since the last
// frame but never more than the cap, so a page that comes back from a hidden tab or a window
// that stalled moves nothing further than one capped frame; a fixed clock is exact.
#include "frontend/FrameClock.h"

#include <gtest/gtest.h>

namespace hl {
namespace {

TEST(FrameClockTest, WallStepsFollowTheClockUpToTheCap) {
    const struct {
        double now;
        float step;
        const char* what;
    } frames[] = {
        {100.0, FrameClock::kDefaultStep, "the first frame has nothing before it"},
        {100.016, 0.016f, "an ordinary frame"},
        {100.05, 0.034f, "a slow one"},
        {110.55, FrameClock::kMaxStep, "back from 10.5 s hidden: one capped step"},
        {110.566, 0.016f, "and on as before"},
        {110.5, 0.0f, "a clock that steps back gives no negative time"},
    };
    FrameClock clock = FrameClock::wall();
    for (const auto& f : frames) {
        const FrameInput in = clock.next(f.now);
        EXPECT_NEAR(in.deltaTime, f.step, 1e-4f) << f.what;
        EXPECT_EQ(in.realDeltaTime, in.deltaTime) << f.what;
    }
    EXPECT_FLOAT_EQ(clock.largestStep(), FrameClock::kMaxStep);
}

TEST(FrameClockTest, RestartMakesTheNextFrameAFirstOne) {
    FrameClock clock = FrameClock::wall();
    clock.next(1.0);
    clock.next(1.02);
    clock.restart();
    EXPECT_FLOAT_EQ(clock.next(60.0).deltaTime, FrameClock::kDefaultStep) << "the gap is no frame's step";
    EXPECT_NEAR(clock.next(60.02).deltaTime, 0.02f, 1e-4f);
}

TEST(FrameClockTest, AFixedClockIgnoresTheWallAndKeepsItsOwnStep) {
    FrameClock clock = FrameClock::fixed(0.5f);  // a simulator at 2 frames per second: over the cap
    for (double now : {0.0, 0.001, 50.0, 49.0}) EXPECT_FLOAT_EQ(clock.next(now).deltaTime, 0.5f);
    EXPECT_FLOAT_EQ(clock.largestStep(), 0.5f);
}

}  // namespace
}  // namespace hl
