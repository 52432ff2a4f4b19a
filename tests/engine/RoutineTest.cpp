// Timed routines and the repeating timer: when each step runs within and across frames, and what
// stopping by name does.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "support/TestScene.h"

namespace hl {
namespace {

// A component with no behaviour of its own, to own routines.
class Host : public Behaviour<Host> {};

// Counts how often the live copy is destroyed: once, when the coroutine frame holding it goes.
struct Tracker {
    explicit Tracker(int* destroyed) : destroyed(destroyed) {}
    Tracker(Tracker&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
    Tracker(const Tracker&) = delete;
    ~Tracker() {
        if (destroyed) ++*destroyed;
    }
    int* destroyed;
};

class RoutineTest : public ::testing::Test {
protected:
    Host& host(const std::string& name) { return t.scene.createObject(name).addComponent<Host>(); }
    Journal take() { return std::exchange(t.journal, {}); }

    TestScene t;
};

Routine twoSteps(TestScene* t) {
    t->note("H", "step1");
    co_await WaitForNextFrame{};
    t->note("H", "step2");
}

Routine noWait(TestScene* t) {
    t->note("H", "only-step");
    co_return;
}

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
    Host& h = host("H");
    t.scene.begin();

    t.note("test", "before");
    h.startRoutine("r", twoSteps(&t));
    t.note("test", "after");
    EXPECT_EQ(take(), (Journal{"test.before@0", "H.step1@0", "test.after@0"}));
    EXPECT_TRUE(h.isRoutineRunning("r"));

    t.backend.step();
    EXPECT_EQ(take(), Journal{"H.step2@1"});
    EXPECT_FALSE(h.isRoutineRunning("r"));

    // One that never waits is over when the call returns.
    h.startRoutine("n", noWait(&t));
    EXPECT_EQ(take(), Journal{"H.only-step@1"});
    EXPECT_FALSE(h.isRoutineRunning("n"));
}

Routine noteFrameAfter(const Scene* scene, float seconds, std::int64_t* endedAt) {
    co_await WaitForSeconds{seconds};
    *endedAt = scene->time().frameCount;
}

// Runs `frameTime` frames until the routine ends (or `limit` frames); returns the frame it ended in.
std::int64_t frameWaitEnds(float frameTime, float seconds, int startFrame, int limit = 400) {
    TestScene t(frameTime);
    Host& h = t.scene.createObject("H").addComponent<Host>();
    t.scene.begin();
    t.backend.step(startFrame);
    std::int64_t endedAt = -1;
    h.startRoutine("wait", noteFrameAfter(&t.scene, seconds, &endedAt));
    for (int i = 0; i < limit && endedAt < 0; ++i) t.backend.step();
    return endedAt;
}

// A wait of 1 s ends in the first frame at which 1 s has passed, as a person counts frames,
// whatever rounding the frame length has in float; and a long frame is not clamped.
TEST(WaitForSecondsTest, OneSecondEndsInTheFirstFrameAtWhichItHasPassed) {
    struct Case {
        float frameTime;
        std::int64_t frame;
    };
    const Case cases[] = {
        {1.0f / 60.0f, 60}, {1.0f / 30.0f, 30}, {0.01f, 100}, {0.02f, 50}, {0.1f, 10},
        {0.25f, 4},         {0.3f, 4},          {0.7f, 2},    {1.0f, 1},   {3.0f, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(frameWaitEnds(c.frameTime, 1.0f, 0), c.frame) << "frame time " << c.frameTime;
}

// Waits begun in the middle of a run count from the frame that began them.
TEST(WaitForSecondsTest, WaitsBegunMidRunCountFromTheirOwnStart) {
    struct Case {
        float frameTime;
        float seconds;
        int startFrame;
        std::int64_t frame;
    };
    const Case cases[] = {
        {0.1f, 0.3f, 5, 8},   {0.1f, 0.5f, 7, 12},          {0.5f, 2.5f, 3, 8},
        {0.25f, 0.25f, 2, 3}, {1.0f / 60.0f, 0.5f, 30, 60}, {0.02f, 0.1f, 13, 18},
        {0.1f, 0.0f, 4, 5},  // no time to wait: the next frame's resume step
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameWaitEnds(c.frameTime, c.seconds, c.startFrame), c.frame)
            << c.seconds << " s of " << c.frameTime << " s frames from frame " << c.startFrame;
}

Routine waitThreeTimes(TestScene* t, float seconds) {
    for (int i = 0; i < 3; ++i) {
        co_await WaitForSeconds{seconds};
        t->note("H", "waited");
    }
}

// Each wait starts when it is awaited, in the frame that resumed the routine; unlike the repeating
// timer, a chain of waits therefore drifts by the frames' overshoot.
TEST_F(RoutineTest, ChainedWaitsEachStartWhereThePreviousEnded) {
    t.backend.setFrameTime(0.1f);
    Host& h = host("H");
    t.scene.begin();
    h.startRoutine("w", waitThreeTimes(&t, 0.25f));
    t.backend.step(10);
    EXPECT_EQ(take(), (Journal{"H.waited@3", "H.waited@6", "H.waited@9"}));
}

// A wait of zero seconds begun inside an update ends in that frame's resume step.
TEST_F(RoutineTest, ZeroWaitBegunInAnUpdateEndsInTheSameFrame) {
    Probe& p = t.scene.createObject("P").addComponent<Probe>(t, "P");
    std::int64_t endedAt = -1;
    p.onUpdate = [&](Probe& self) {
        if (self.time().frameCount == 2) self.startRoutine("z", noteFrameAfter(&t.scene, 0.0f, &endedAt));
    };
    t.scene.begin();
    t.backend.step(2);
    EXPECT_EQ(endedAt, 2);
}

Routine everyNextFrame(TestScene* t) {
    for (;;) {
        co_await WaitForNextFrame{};
        t->note("H", "next");
    }
}

Routine everyEndOfFrame(TestScene* t) {
    for (;;) {
        co_await WaitForEndOfFrame{};
        t->note("H", "eof");
    }
}

Routine endOfFrameThenNextFrame(TestScene* t, std::string tag) {
    t->note(tag, "begin");
    co_await WaitForEndOfFrame{};
    t->note(tag, "eof");
    co_await WaitForNextFrame{};
    t->note(tag, "next");
    co_await WaitForEndOfFrame{};
    t->note(tag, "eof");
}

Routine nextFrameOnce(TestScene* t, std::string tag) {
    t->note(tag, "begin");
    co_await WaitForNextFrame{};
    t->note(tag, "next");
}

// Where each kind of wait resumes within a frame: next-frame waits after the updates, before
// drawing; end-of-frame waits after drawing. Started inside an update, an end-of-frame wait ends
// in that same frame and a next-frame wait in the next one; started between frames, both end in
// the coming frame.
TEST_F(RoutineTest, WaitsResumeAtTheirPlaceInTheFrame) {
    Probe& u = t.scene.createObject("U").addComponent<Probe>(t, "U");
    Probe& h = t.scene.createObject("H").addComponent<Probe>(t, "H");
    h.onStart = [this](Probe& self) {
        self.startRoutine("next", everyNextFrame(&t));
        self.startRoutine("eof", everyEndOfFrame(&t));
    };
    h.onUpdate = [this](Probe& self) {
        if (self.time().frameCount != 2) return;
        self.startRoutine("late", endOfFrameThenNextFrame(&t, "late"));
        self.startRoutine("soon", nextFrameOnce(&t, "soon"));
    };
    t.scene.setDrawHook([this] { t.note("scene", "draw"); });
    t.scene.begin();
    take();

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"U.update@1", "H.update@1", "H.next@1", "scene.draw@1", "H.eof@1"}));

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"U.update@2", "H.update@2", "late.begin@2", "soon.begin@2", "H.next@2",
                               "scene.draw@2", "H.eof@2", "late.eof@2"}));

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"U.update@3", "H.update@3", "H.next@3", "late.next@3", "soon.next@3",
                               "scene.draw@3", "H.eof@3", "late.eof@3"}));

    u.startRoutine("between-eof", endOfFrameThenNextFrame(&t, "between"));
    u.startRoutine("between-next", nextFrameOnce(&t, "after"));
    t.backend.step();
    EXPECT_EQ(take(), (Journal{"between.begin@3", "after.begin@3", "U.update@4", "H.update@4", "H.next@4",
                               "after.next@4", "scene.draw@4", "H.eof@4", "between.eof@4"}));
}

Routine stopsItself(Host* h, TestScene* t, [[maybe_unused]] Tracker tracker) {
    t->note("H", "step1");
    co_await WaitForNextFrame{};
    t->note("H", "step2");
    h->stopRoutines("r");
    // The rest of the step still runs.
    t->note("H", h->isRoutineRunning("r") ? "still-running" : "stopped");
    co_await WaitForNextFrame{};
    t->note("H", "never");
}

TEST_F(RoutineTest, StopByNameFromInsideItsOwnStepEndsItAfterThatStep) {
    Host& h = host("H");
    t.scene.begin();
    int framesDestroyed = 0;
    h.startRoutine("r", stopsItself(&h, &t, Tracker{&framesDestroyed}));
    EXPECT_EQ(take(), Journal{"H.step1@0"});

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"H.step2@1", "H.stopped@1"}));
    EXPECT_EQ(framesDestroyed, 1);
    EXPECT_FALSE(h.isRoutineRunning("r"));
    EXPECT_EQ(t.scene.routineCount(), 0u);

    t.backend.step(3);
    EXPECT_EQ(take(), Journal{});
    EXPECT_EQ(framesDestroyed, 1);
}

// A routine that stops its own name and starts a fresh one under it: the fresh one runs at once
// and keeps the name; the old one never resumes.
Routine restarts(Host* h, TestScene* t, int generation) {
    t->note("H", "gen" + std::to_string(generation));
    co_await WaitForNextFrame{};
    h->stopRoutines("r");
    if (generation < 3) h->startRoutine("r", restarts(h, t, generation + 1));
    co_await WaitForNextFrame{};
    t->note("H", "stale");
}

TEST_F(RoutineTest, RoutineMayRestartItsOwnName) {
    Host& h = host("H");
    t.scene.begin();
    h.startRoutine("r", restarts(&h, &t, 1));
    t.backend.step(5);
    EXPECT_EQ(take(), (Journal{"H.gen1@0", "H.gen2@1", "H.gen3@2"}));
    EXPECT_FALSE(h.isRoutineRunning("r"));
    EXPECT_EQ(t.scene.routineCount(), 0u);
}

Routine ticker(TestScene* t, std::string who) {
    for (;;) {
        co_await WaitForNextFrame{};
        t->note(who, "tick");
    }
}

TEST_F(RoutineTest, StopRoutinesStopsThatNameOnThatComponentOnly) {
    Host& a = host("A");
    Host& b = host("B");
    t.scene.begin();
    a.startRoutine("tick", ticker(&t, "A1"));
    a.startRoutine("tick", ticker(&t, "A2"));
    a.startRoutine("tock", ticker(&t, "Atock"));
    b.startRoutine("tick", ticker(&t, "B"));
    t.backend.step();
    EXPECT_EQ(take(), (Journal{"A1.tick@1", "A2.tick@1", "Atock.tick@1", "B.tick@1"}));

    a.stopRoutines("tick");
    EXPECT_FALSE(a.isRoutineRunning("tick"));
    EXPECT_TRUE(a.isRoutineRunning("tock"));
    EXPECT_TRUE(b.isRoutineRunning("tick"));
    t.backend.step();
    EXPECT_EQ(take(), (Journal{"Atock.tick@2", "B.tick@2"}));

    // The name can be used again.
    a.startRoutine("tick", ticker(&t, "A3"));
    EXPECT_TRUE(a.isRoutineRunning("tick"));
    t.backend.step();
    EXPECT_EQ(take(), (Journal{"Atock.tick@3", "B.tick@3", "A3.tick@3"}));
    EXPECT_EQ(t.scene.routineCount(), 3u);
}

// The repeating timer keeps to its schedule, delay + k * period, whatever the frame length: each
// call comes in the first frame at or after its due time.
TEST(RepeatingTimerTest, FirstCallAfterTheDelayThenEveryPeriod) {
    struct Case {
        float frameTime;
        float delay;
        float period;
        std::vector<std::int64_t> frames;  // every call in frames 1..frames.back()
    };
    const std::vector<Case> cases = {
        {0.05f, 0.5f, 0.25f, {10, 15, 20, 25, 30}},
        {1.0f / 60.0f, 1.0f, 0.5f, {60, 90, 120, 150}},
        {0.1f, 0.25f, 0.25f, {3, 5, 8, 10, 13, 15, 18, 20}},
        {0.1f, 0.0f, 0.3f, {1, 3, 6, 9, 12}},
        {0.25f, 7.0f, 8.0f, {28, 60, 92}},
    };
    for (const Case& c : cases) {
        TestScene t(c.frameTime);
        Host& h = t.scene.createObject("H").addComponent<Host>();
        t.scene.begin();
        std::vector<std::int64_t> calls;
        h.startRepeating("timer", c.delay, c.period, [&] { calls.push_back(t.scene.time().frameCount); });
        t.backend.step(static_cast<int>(c.frames.back()));
        EXPECT_EQ(calls, c.frames) << "frame " << c.frameTime << " delay " << c.delay << " period " << c.period;
    }
}

// A frame longer than the period gets one call; the due times it swallowed are skipped, and the
// calls after it stay on the original schedule.
TEST_F(RoutineTest, RepeatingTimerAfterALongFrameKeepsItsSchedule) {
    Host& h = host("H");
    t.scene.begin();
    std::vector<std::int64_t> calls;
    h.startRepeating("timer", 1.0f, 1.0f, [&] { calls.push_back(t.scene.time().frameCount); });
    for (float dt : {0.5f, 0.5f, 3.2f, 0.5f, 0.5f, 0.5f, 0.5f}) t.backend.stepFor(dt);
    // Times 0.5, 1 (due 1), 4.2 (due 2; 3 and 4 skipped), 4.7, 5.2 (due 5), 5.7, 6.2 (due 6).
    EXPECT_EQ(calls, (std::vector<std::int64_t>{2, 3, 5, 7}));
}

TEST_F(RoutineTest, RepeatingTimerStopsByName) {
    Host& h = host("H");
    t.backend.setFrameTime(0.5f);
    t.scene.begin();
    int calls = 0;
    h.startRepeating("timer", 1.0f, 1.0f, [&calls] { ++calls; });
    t.backend.step(4);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(h.isRoutineRunning("timer"));

    h.stopRoutines("timer");
    t.backend.step(10);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(h.isRoutineRunning("timer"));
}

}  // namespace
}  // namespace hl
