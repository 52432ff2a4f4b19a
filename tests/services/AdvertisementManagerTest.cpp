// The ad scheduler on the game's own scene with both networks faked: the gap on the scripted
// real-time clock, which network is asked, when the reward runs, which secondary events count,
// and the two routines that keep the networks busy.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "support/ServicesFixture.h"

namespace hl {
namespace {

// Log lines of the gap test begin with this text and go on with the elapsed seconds, as in "Passed
// Time : 6.9". The tests search for it to learn whether a request was put to the gap at all.
constexpr const char* kPassedTime = "Passed Time : ";

// Runs frames of the fixture's length, then one shorter frame, so the real-time clock reads
// exactly `t` (the last frame's length is t minus a value at least half of t: exact in float).
void runRealTo(ServicesFixture& f, float t) {
    while (f.realNow() + f.backend.frameTime() <= t) f.backend.step();
    if (f.realNow() < t) f.backend.stepFor(t - static_cast<float>(f.realNow()));
    // If the clock is already past `t`, no frame runs and this check fails. A fatal failure here
    // returns only from the helper, not from the calling test.
    ASSERT_EQ(static_cast<float>(f.realNow()), t);
}

// Whole strings are compared, and the tests rely on it: the primary fake records an interstitial
// as "show" and a rewarded ad as "show rewardedVideo", so counting "show" leaves rewarded ads out.
int countOf(const std::vector<std::string>& calls, const std::string& what) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}

int passedTimeLines(const ServicesFixture& f) {
    // `rfind` with position 0 can match only at the start of the line, which makes this a prefix
    // test.
    return static_cast<int>(std::count_if(f.log.lines.begin(), f.log.lines.end(),
                                          [](const std::string& l) { return l.rfind(kPassedTime, 0) == 0; }));
}

// Game times at which `calls` got another `what`, over frames up to `until` (those made during
// start count at 0).
std::vector<double> whenCalled(ServicesFixture& f, const std::vector<std::string>& calls, const std::string& what,
                               double until, const std::function<void()>& eachFrame = {}) {
    // Calls already recorded get one 0.0 each. After that a frame adds an entry for every new
    // call, so two calls in one frame give the same time twice.
    std::vector<double> at(static_cast<std::size_t>(countOf(calls, what)), 0.0);
    while (f.now() < until - 1e-9) {
        f.backend.step();
        // The hook runs after the frame, so the routines first see its changes in the next frame,
        // while calls that it causes itself still get this frame's time.
        if (eachFrame) eachFrame();
        for (int n = countOf(calls, what); static_cast<int>(at.size()) < n;) at.push_back(f.now());
    }
    return at;
}

// Comparing the whole call lists fixes the order and rules out extra calls. The last primary call
// is the banner routine's first question, and the last two secondary calls are the request loop's
// first round; both are made during start.
TEST(AdScheduler, StartsBothNetworksInOrderWithoutLoggingTheirKeys) {
    ServicesFixture f;
    ASSERT_FALSE(f.log.lines.empty());
    EXPECT_EQ(f.log.lines.front(), "Advertisement Manager started !");
    EXPECT_EQ(f.primary.calls,
              (std::vector<std::string>{"addListener", "initialize 1234567 0", "isReady bannerPlacement"}));
    EXPECT_EQ(f.secondary.calls,
              (std::vector<std::string>{"setSdkKey " + f.settings.secondarySdkKey, "initialize",
                                        "setEventListener Advertisement Manager", "preloadInterstitial",
                                        "loadRewarded"}));
    EXPECT_EQ(f.primary.listeners, (std::vector<PrimaryAdListener*>{f.h.ads}));
    // The fakes' call records do contain the key and the game id, so only the log is searched for
    // them.
    for (const std::string& line : f.log.lines) {
        EXPECT_EQ(line.find(f.settings.secondarySdkKey), std::string::npos) << line;
        EXPECT_EQ(line.find(f.settings.primaryGameId), std::string::npos) << line;
    }
}

TEST(AdScheduler, WithoutNetworksItOnlyKeepsItsBooks) {
    ServicesFixture f([](ServiceClients& c) {
        c.withPrimary = false;
        c.withSecondary = false;
    });
    // Twelve seconds cover the loop's rounds at 5 and 10 s and put the checked request past the
    // first gap of 7 s.
    f.backend.runFor(12.0);
    EXPECT_FALSE(f.log.contains("secondary request loop started"));
    f.h.ads->primary_isInterstitialReady = true;
    f.h.ads->showInterstitial(true);
    // The flag falls and the count rises just as with a network present; only the call to the
    // network is left out.
    EXPECT_FALSE(f.h.ads->primary_isInterstitialReady);
    EXPECT_EQ(f.h.ads->shownAdCount, 1);
    EXPECT_TRUE(f.primary.calls.empty());
    EXPECT_TRUE(f.secondary.calls.empty());
}

// ---------------------------------------------------------------------------------------------
// The gap

TEST(AdSchedulerGap, FirstGapIsSevenSecondsFromStartAndEqualityPasses) {
    ServicesFixture f;
    f.primary.makeReady("video");
    runRealTo(f, 6.9f);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 0) << "6.9 s is inside the gap";
    // A refused request leaves the flag up, so the second attempt can show the same ad without
    // another `makeReady`.
    EXPECT_TRUE(f.h.ads->primary_isInterstitialReady);
    EXPECT_TRUE(f.log.contains("Passed Time : 6.9"));
    runRealTo(f, 7.0f);  // elapsed is exactly the gap
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    EXPECT_FALSE(f.h.ads->primary_isInterstitialReady);
    EXPECT_EQ(f.h.ads->shownAdCount, 1);
    // The gap line is written for an accepted request too, and nothing is logged after it.
    EXPECT_EQ(f.log.lines.back(), "Passed Time : 7");
}

// After the first request the gap is AD2AD_TIME, counted from what last restarted it (the ad's
// end), not from the request.
TEST(AdSchedulerGap, AfterTheFirstRequestTheGapIsAd2AdFromTheAdsEnd) {
    ServicesFixture f;
    f.primary.makeReady("video");
    runRealTo(f, 7.0f);
    f.h.ads->showInterstitial(true);
    ASSERT_EQ(f.h.ads->shownAdCount, 1);
    runRealTo(f, 10.0f);
    // The end at 10 s restarts the gap, so the next ad is due at 10 + 23 = 33 s. Counted from the
    // request at 7 s it would be due at 30 s, which is why 30 s is tried first.
    f.primary.finish("video", ShowResult::Skipped);
    f.primary.makeReady("video");
    runRealTo(f, 30.0f);  // 23 s after the request, 20 s after the end
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    // An eighth of a second short: 32.875 - 10 = 22.875, still below 23.
    runRealTo(f, 32.875f);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    runRealTo(f, 33.0f);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 2);
}

// The gap switches at the request even when nothing restarts it: a rewarded ad that is never
// finished leaves the gap counted from start, now 23 s long.
TEST(AdSchedulerGap, ARewardedRequestAloneSwitchesToAd2Ad) {
    ServicesFixture f;
    f.primary.makeReady("rewardedVideo");
    f.h.ads->showRewarded([] {});
    // A skipped rewarded ad does not restart the gap, so it is still counted from 0 while its
    // length is already 23 s.
    f.primary.finish("rewardedVideo", ShowResult::Skipped);
    f.primary.makeReady("video");
    // 22.875 s is far past the first gap of 7 s, so this refusal proves that the longer gap is in
    // force.
    runRealTo(f, 22.875f);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 0);
    runRealTo(f, 23.0f);
    f.h.ads->showInterstitial(true);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
}

TEST(AdSchedulerGap, UncheckedRequestShowsAtOnceAndSkipsTheGapLine) {
    ServicesFixture f;
    f.primary.makeReady("video");
    // One frame in, the request is well inside the first gap; only the false argument lets it
    // through.
    f.backend.step();
    f.h.ads->showInterstitial(false);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    EXPECT_EQ(f.log.lines.back(), "showInterstitial called !");
    EXPECT_EQ(passedTimeLines(f), 0);
    // Nothing ready: the call is still written down, and nothing is asked of either network.
    const auto primaryCalls = f.primary.calls;
    // These are copies, because the fakes go on adding to their own lists.
    const auto secondaryCalls = f.secondary.calls;
    f.h.ads->showInterstitial(false);
    EXPECT_EQ(f.log.lines.back(), "showInterstitial called !");
    EXPECT_EQ(f.primary.calls, primaryCalls);
    EXPECT_EQ(f.secondary.calls, secondaryCalls);
}

// The gap restarts on every primary result of the interstitial, on a finished rewarded ad, on
// "HIDDENINTER" and "REWARDAPPROVED"; never on a rewarded ad skipped or failed.
struct RestartCase {
    const char* name;
    std::function<void(ServicesFixture&)> event;
    bool restarts;
};
// GoogleTest prints a parameter through this overload, so a failing row shows its name instead of
// the struct's bytes.
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class AdSchedulerRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(AdSchedulerRestart, RestartsTheGapOnlyWhereAnAdEnded) {
    ServicesFixture f;
    // The clock is moved off zero first so that a restart is visible: `lastAdShownTime` becomes 4
    // after one and stays 0 otherwise. The clock reads exactly 4, so the comparison can be exact
    // too.
    runRealTo(f, 4.0f);
    GetParam().event(f);
    EXPECT_EQ(f.h.ads->lastAdShownTime, GetParam().restarts ? 4.0f : 0.0f);
}

// Most rows feed in an event without a show before it, so they test the handlers alone. For the
// rewarded placement only Finished restarts the gap; for "video" each of the three results does.
// The last row requests an ad that has not ended yet, so the gap is untouched.
INSTANTIATE_TEST_SUITE_P(
    Results, AdSchedulerRestart,
    ::testing::Values(
        RestartCase{"primary interstitial finished", [](ServicesFixture& f) { f.primary.finish("video", ShowResult::Finished); }, true},
        RestartCase{"primary interstitial skipped", [](ServicesFixture& f) { f.primary.finish("video", ShowResult::Skipped); }, true},
        RestartCase{"primary interstitial failed", [](ServicesFixture& f) { f.primary.finish("video", ShowResult::Failed); }, true},
        RestartCase{"primary rewarded finished", [](ServicesFixture& f) { f.primary.finish("rewardedVideo", ShowResult::Finished); }, true},
        RestartCase{"primary banner finished", [](ServicesFixture& f) { f.primary.finish("bannerPlacement", ShowResult::Finished); }, true},
        RestartCase{"primary rewarded skipped", [](ServicesFixture& f) { f.primary.finish("rewardedVideo", ShowResult::Skipped); }, false},
        RestartCase{"primary rewarded failed", [](ServicesFixture& f) { f.primary.finish("rewardedVideo", ShowResult::Failed); }, false},
        RestartCase{"primary error", [](ServicesFixture& f) { f.primary.error("no fill"); }, false},
        RestartCase{"primary start", [](ServicesFixture& f) { f.primary.started("video"); }, false},
        RestartCase{"secondary hidden", [](ServicesFixture& f) { f.secondary.emit("HIDDENINTER"); }, true},
        RestartCase{"secondary approved", [](ServicesFixture& f) { f.secondary.emit("REWARDAPPROVED"); }, true},
        RestartCase{"secondary loaded", [](ServicesFixture& f) { f.secondary.emit("LOADEDINTER"); }, false},
        RestartCase{"a show request", [](ServicesFixture& f) {
                        f.primary.makeReady("video");
                        f.h.ads->showInterstitial(false);
                    }, false}));

// ---------------------------------------------------------------------------------------------
// Which network

TEST(AdSchedulerNetworks, PrimaryIsPreferredAndTheSecondaryKeepsItsFlags) {
    ServicesFixture f;
    f.primary.makeReady("video");
    f.primary.makeReady("rewardedVideo");
    ASSERT_TRUE(f.secondary.emit("LOADEDINTER"));
    ASSERT_TRUE(f.secondary.emit("LOADEDREWARDED"));
    // Both networks have both kinds ready here, so the choice is purely one of preference. Each
    // request lowers just the primary flag it used.
    f.h.ads->showInterstitial(false);
    f.h.ads->showRewarded([] {});
    EXPECT_EQ(f.primary.calls.back(), "show rewardedVideo");
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    EXPECT_EQ(countOf(f.secondary.calls, "showInterstitial"), 0);
    EXPECT_EQ(countOf(f.secondary.calls, "showRewarded"), 0);
    EXPECT_TRUE(f.h.ads->secondary_interstitialReady);
    EXPECT_TRUE(f.h.ads->secondary_rewardedReady);
    EXPECT_EQ(f.h.ads->shownAdCount, 2);
    // With the primary flags down the secondary network shows.
    f.h.ads->showInterstitial(false);
    // Nothing was made ready in between: these requests reach the secondary network because the
    // first two lowered the primary flags and left the secondary ones up.
    f.h.ads->showRewarded([] {});
    EXPECT_EQ(countOf(f.secondary.calls, "showInterstitial"), 1);
    EXPECT_EQ(countOf(f.secondary.calls, "showRewarded"), 1);
    EXPECT_FALSE(f.h.ads->secondary_interstitialReady);
    EXPECT_FALSE(f.h.ads->secondary_rewardedReady);
    // Both networks add to the same count: two requests went to the primary and two to the
    // secondary.
    EXPECT_EQ(f.h.ads->shownAdCount, 4);
}

TEST(AdSchedulerNetworks, OnlyTheTwoAdPlacementsRaiseTheFlags) {
    ServicesFixture f;
    f.primary.makeReady("bannerPlacement");
    // The capital letter makes this a different placement, since names are compared exactly.
    f.primary.makeReady("Video");
    EXPECT_FALSE(f.h.ads->canShowInterstitial());
    EXPECT_FALSE(f.h.ads->canShowRewarded());
    f.primary.makeReady("video");
    EXPECT_TRUE(f.h.ads->primary_isInterstitialReady);
    EXPECT_FALSE(f.h.ads->primary_isRewardedReady);
    f.primary.makeReady("rewardedVideo");
    EXPECT_TRUE(f.h.ads->primary_isRewardedReady);
}

// ---------------------------------------------------------------------------------------------
// The reward

struct RewardCase {
    const char* name;
    bool primaryReady;
    bool secondaryReady;
    // Completions fed in, in this order, after the single request; `runs` is how often its
    // callback must have run by the end.
    std::vector<std::function<void(ServicesFixture&)>> afterRequest;
    int runs;
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

// These five share the signature of `afterRequest`, so a row can list them by name in the order
// they happen.
void finished(ServicesFixture& f) { f.primary.finish("rewardedVideo", ShowResult::Finished); }
void skipped(ServicesFixture& f) { f.primary.finish("rewardedVideo", ShowResult::Skipped); }
void failed(ServicesFixture& f) { f.primary.finish("rewardedVideo", ShowResult::Failed); }
void interstitialFinished(ServicesFixture& f) { f.primary.finish("video", ShowResult::Finished); }
void approved(ServicesFixture& f) { f.secondary.emit("REWARDAPPROVED"); }

class AdSchedulerReward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(AdSchedulerReward, TheCallbackRunsOnceAndOnlyWhenWatched) {
    const RewardCase& c = GetParam();
    ServicesFixture f;
    if (c.primaryReady) f.primary.makeReady("rewardedVideo");
    if (c.secondaryReady) f.secondary.emit("LOADEDREWARDED");
    int runs = 0;
    // With neither flag raised the request finds nothing to show, and its callback must not be
    // kept: a later completion then has nothing to run.
    f.h.ads->showRewarded([&runs] { ++runs; });
    for (const auto& step : c.afterRequest) step(f);
    EXPECT_EQ(runs, c.runs);
}

// The rows pin down when the callback is dropped. Running it empties the list, so a second
// completion adds nothing. A skip keeps it, so a late finish still pays. An approval from the
// secondary network pays even for a request shown by the primary, since completions of both run
// the same handlers.
INSTANTIATE_TEST_SUITE_P(
    Completions, AdSchedulerReward,
    ::testing::Values(RewardCase{"primary finished", true, false, {finished}, 1},
                      RewardCase{"primary finished twice", true, false, {finished, finished}, 1},
                      RewardCase{"primary skipped", true, false, {skipped}, 0},
                      RewardCase{"primary failed", true, false, {failed}, 0},
                      RewardCase{"primary skipped, then a late finish", true, false, {skipped, finished}, 1},
                      RewardCase{"interstitial finished", true, false, {interstitialFinished}, 0},
                      RewardCase{"secondary approved", false, true, {approved}, 1},
                      RewardCase{"secondary approved twice", false, true, {approved, approved}, 1},
                      RewardCase{"approved from the other network", true, false, {approved}, 1},
                      RewardCase{"nothing ready, then approved", false, false, {approved, finished}, 0}));

TEST(AdSchedulerReward, ANewRequestReplacesACallbackLeftBySkipping) {
    ServicesFixture f;
    std::vector<std::string> ran;
    f.primary.makeReady("rewardedVideo");
    f.h.ads->showRewarded([&ran] { ran.emplace_back("first"); });
    // The skip leaves "first" waiting. The next request takes its place instead of joining it, so
    // the finish below pays once, for the newest request.
    f.primary.finish("rewardedVideo", ShowResult::Skipped);
    f.primary.makeReady("rewardedVideo");
    f.h.ads->showRewarded([&ran] { ran.emplace_back("second"); });
    f.primary.finish("rewardedVideo", ShowResult::Finished);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(f.log.contains("primary rewarded ad finished"));
}

TEST(AdSchedulerReward, HandlersAddedByOtherCodeRunTogetherInOrder) {
    ServicesFixture f;
    std::vector<int> ran;
    f.primary.makeReady("rewardedVideo");
    f.h.ads->showRewarded([&ran] { ran.push_back(1); });
    // Adding has to follow `showRewarded`, which replaces what the list held. A completion then
    // runs the handlers in list order and empties the list.
    f.h.ads->OnRewardedVideoWatched.push_back([&ran] { ran.push_back(2); });
    f.secondary.emit("REWARDAPPROVED");
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(f.h.ads->OnRewardedVideoWatched.empty());
}

TEST(AdSchedulerReward, SceneControlRewardWritesItsLineOnEachCompletion) {
    ServicesFixture f;
    for (int i = 0; i < 2; ++i) {
        f.primary.makeReady("rewardedVideo");
        // Each click has to install its handler again, because the completion before it emptied
        // the list; two rounds therefore give two lines.
        f.h.ads->clickedButton_2();
        f.primary.finish("rewardedVideo", ShowResult::Finished);
    }
    EXPECT_EQ(countOf(f.log.lines, "Getting Rewarded !"), 2);
}

// ---------------------------------------------------------------------------------------------
// The secondary network's events, matched exactly

struct EventCase {
    const char* ev;
    // Flag states before the event and, in the next field pair, after it: interstitial first, then
    // rewarded.
    bool interBefore, rewardBefore;
    bool interAfter, rewardAfter;
    const char* line;  // the log line it writes, or ""
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << '"' << c.ev << '"'; }

class AdSchedulerEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(AdSchedulerEvents, OnlyTheExactTextsHaveAnEffect) {
    const EventCase& c = GetParam();
    ServicesFixture f;
    // The flags are set directly, so a row's start state does not depend on the events under test.
    f.h.ads->secondary_interstitialReady = c.interBefore;
    f.h.ads->secondary_rewardedReady = c.rewardBefore;
    const std::size_t linesBefore = f.log.lines.size();
    // `emit` reports delivery, not whether the text meant anything, so near misses must return
    // true as well.
    ASSERT_TRUE(f.secondary.emit(c.ev)) << "delivered to the object named at start";
    EXPECT_EQ(f.h.ads->secondary_interstitialReady, c.interAfter);
    EXPECT_EQ(f.h.ads->secondary_rewardedReady, c.rewardAfter);
    // Start-up has already written lines, so only those added since the event are compared.
    const std::vector<std::string> written(f.log.lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), f.log.lines.end());
    EXPECT_EQ(written, std::string(c.line).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
}

// Rows that raise a flag start with both down, and rows that lower one start with both up, so a
// change to the wrong flag shows. The leading space in " LOADFAILED" belongs to the text: with no
// space or with two, the event has no effect.
INSTANTIATE_TEST_SUITE_P(
    Texts, AdSchedulerEvents,
    ::testing::Values(EventCase{"LOADEDREWARDED", false, false, false, true, ""},
                      EventCase{"LOADREWARDEDFAILED", true, true, true, false, ""},
                      EventCase{"LOADEDINTER", false, false, true, false, ""},
                      EventCase{" LOADFAILED", true, true, false, true, ""},
                      EventCase{"HIDDENINTER", true, true, true, true, "secondary interstitial finished"},
                      EventCase{"REWARDAPPROVED", true, true, true, true, "secondary rewarded ad finished"},
                      // Near misses change nothing.
                      EventCase{"LOADFAILED", true, true, true, true, ""},
                      EventCase{"  LOADFAILED", true, true, true, true, ""},
                      EventCase{"LOADEDINTER ", false, false, false, false, ""},
                      EventCase{"loadedinter", false, false, false, false, ""},
                      EventCase{"LoadedRewarded", false, false, false, false, ""},
                      EventCase{"hiddeninter", true, true, true, true, ""},
                      EventCase{"", true, false, true, false, ""}));

// ---------------------------------------------------------------------------------------------
// Either kind

TEST(AdSchedulerAnyAd, KeepsToTheKindChosenLastAndSwitchesOnlyWhenItIsNotReady) {
    ServicesFixture f;
    // Zero gaps let each call through, so only the choice of kind is left to test.
    f.h.ads->FIRST_AD_TIME = 0;
    f.h.ads->AD2AD_TIME = 0;
    struct Step {
        bool inter, reward;
        const char* shows;  // "I", "R" or "-"
    };
    // Rewarded is shown first and again while it is ready. Step 3 has only an interstitial, so the
    // kind switches; step 4 stays with it though both are ready; step 5 switches back. Step 6
    // shows nothing and leaves the choice alone, so step 7 is rewarded again.
    const Step script[] = {{true, true, "R"},  {true, true, "R"},   {true, false, "I"}, {true, true, "I"},
                           {false, true, "R"}, {false, false, "-"}, {true, true, "R"}};
    std::string seen;
    for (const Step& s : script) {
        // Both flags are set anew at each step, since a show lowers the flag it used.
        f.h.ads->primary_isInterstitialReady = s.inter;
        f.h.ads->primary_isRewardedReady = s.reward;
        const int inters = countOf(f.primary.calls, "show");
        const int rewards = countOf(f.primary.calls, "show rewardedVideo");
        f.h.ads->showAnyAd();
        // The count that rose tells the kind. The two cannot be confused, as "show" is matched as
        // a whole string.
        seen += countOf(f.primary.calls, "show") > inters             ? "I"
                : countOf(f.primary.calls, "show rewardedVideo") > rewards ? "R"
                                                                           : "-";
    }
    EXPECT_EQ(seen, "RRIIR-R");
}

TEST(AdSchedulerAnyAd, RespectsTheGapAndTestsItTwiceOnTheInterstitialPath) {
    ServicesFixture f;
    f.primary.makeReady("video");
    f.backend.stepFor(3.0f);
    // 3 s is inside the gap, so the call stops at its own test, which writes the first line.
    f.h.ads->showAnyAd();
    EXPECT_EQ(countOf(f.primary.calls, "show"), 0);
    EXPECT_EQ(passedTimeLines(f), 1);
    runRealTo(f, 7.0f);
    // Now `showAnyAd` passes its own test and the interstitial request tests the gap again, which
    // adds two lines: 1 + 2 = 3.
    f.h.ads->showAnyAd();
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    EXPECT_EQ(passedTimeLines(f), 3);
    EXPECT_TRUE(f.h.ads->lastShownInterstitial);
}

// ---------------------------------------------------------------------------------------------
// Routines and timers

TEST(AdSchedulerRoutines, BannerIsAskedForEveryHalfSecondUntilReadyThenShownOnce) {
    ServicesFixture f;
    // The banner is not ready at 0, 0.5, 1.0 and 1.5 s. It turns ready from 1.75 s on, between two
    // questions, so the one at 2.0 s finds it and the routine shows it.
    const std::vector<double> asks =
        whenCalled(f, f.primary.calls, "isReady bannerPlacement", 2.125, [&f] {
            if (f.now() >= 1.75 - 1e-9) f.primary.makeReady("bannerPlacement", false);
        });
    EXPECT_EQ(asks, (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}));
    // Ten more questions would fit into these five seconds if the routine were still running.
    f.backend.runFor(5.0);
    EXPECT_EQ(countOf(f.primary.calls, "isReady bannerPlacement"), 5) << "the routine ends once shown";
    EXPECT_EQ(countOf(f.primary.calls, "showBanner bannerPlacement"), 1);
}

TEST(AdSchedulerRoutines, RequestLoopAsksEveryFiveSecondsWhileAFlagIsDown) {
    ServicesFixture f;
    std::vector<double> preloads, loads;
    // The comparisons with 6.0 and 11.0 are exact, so the frame length must add up to these times
    // without rounding; otherwise the two events are not sent.
    auto record = [&f, &preloads, &loads] {
        // Each frame: note new requests; the interstitial loads at 6 s and fails again at 11 s.
        if (f.now() == 6.0) f.secondary.emit("LOADEDINTER");
        if (f.now() == 11.0) f.secondary.emit(" LOADFAILED");
        while (static_cast<int>(preloads.size()) < countOf(f.secondary.calls, "preloadInterstitial")) preloads.push_back(f.now());
        while (static_cast<int>(loads.size()) < countOf(f.secondary.calls, "loadRewarded")) loads.push_back(f.now());
    };
    // Called once before the loop, so that the requests made during start are noted at time 0.
    record();
    while (f.now() < 21.0) {
        f.backend.step();
        record();
    }
    // The interstitial is ready from 6 to 11 s, so the round at 10 s leaves it out and the one at
    // 15 s asks again. The rewarded ad never loads and is asked for in each round.
    EXPECT_EQ(preloads, (std::vector<double>{0.0, 5.0, 15.0, 20.0}));
    EXPECT_EQ(loads, (std::vector<double>{0.0, 5.0, 10.0, 15.0, 20.0}));
    EXPECT_EQ(countOf(f.log.lines, "secondary request loop started"), 1);
}

TEST(AdSchedulerRoutines, PeriodicShowAsksAfterSevenThenEveryEightSeconds) {
    ServicesFixture f;
    f.backend.runFor(1.0);
    // Started at 1 s, the routine asks first at 1 + 7 = 8 s, then at 16 and 24 s; the next, at 32
    // s, lies beyond the end of the loop at 26 s.
    f.h.ads->startPeriodicShow();
    EXPECT_EQ(f.log.lines.back(), "startPeriodicShow");
    std::vector<double> asks;
    // Remembers how far the log has been read, so each line is looked at once and gets the time of
    // the frame that wrote it.
    std::size_t seen = 0;
    while (f.now() < 26.0) {
        f.backend.step();
        for (; seen < f.log.lines.size(); ++seen)
            if (f.log.lines[seen] == "showInterstitial called !") asks.push_back(f.now());
    }
    EXPECT_EQ(asks, (std::vector<double>{8.0, 16.0, 24.0}));
    EXPECT_GE(passedTimeLines(f), 3) << "each one goes through the gap";
}

TEST(AdSchedulerRoutines, SecondaryBannerIsCentredAtTheBottom) {
    ServicesFixture f;
    f.h.ads->secondary_showBanner();
    EXPECT_EQ(f.secondary.calls.back(), "showBanner -10000 -50000");
}

// ---------------------------------------------------------------------------------------------
// In a match, as the player lives it

// The player owns the least and falls at the first elimination; a rewarded ad loaded by the
// secondary network pays the second chance when the network approves it, and the results that
// follow ask the primary network for its interstitial.
TEST(AdSchedulerInAMatch, ASecondaryRewardRevivesThePlayerAndTheResultsShowAnInterstitial) {
    ServicesFixture f;
    f.start();
    f.freeze();
    // The bots get 10 to 60 cells, so the player's share is the smallest when the elimination at
    // 10 s comes.
    for (int id = 1; id <= 6; ++id) f.giveCells(id, 10 * id);
    ASSERT_TRUE(f.secondary.emit("LOADEDREWARDED"));
    f.runUntil(10.0);
    ASSERT_TRUE(f.pawn(999).isPlayerKilled());
    ASSERT_TRUE(f.offerShown()) << "a rewarded ad is ready";
    f.h.watchButton->click();
    // No primary rewarded ad was made ready, so the press goes to the secondary network.
    EXPECT_EQ(f.secondary.calls.back(), "showRewarded");
    f.backend.step(16);
    EXPECT_TRUE(f.offerShown()) << "the ad is still playing";
    // The approval runs the stored callback at once: the offer is gone, the pawn alive and the
    // match running before another frame is stepped.
    f.secondary.emit("REWARDAPPROVED");
    // The approval also restarts the gap, so the next checked interstitial is due 23 s after this
    // moment.
    const double approvedAt = f.realNow();
    EXPECT_FALSE(f.offerShown());
    EXPECT_FALSE(f.pawn(999).isPlayerKilled());
    EXPECT_EQ(f.h.game->gameState, GameStates::IN_GAME);

    // Lost again at the next step: no second offer, the results, and no interstitial yet,
    // since the reward restarted the gap, now 23 s long.
    f.primary.makeReady("video");
    // The bound turns a results screen that never comes into a failed assertion instead of an
    // endless loop.
    for (int guard = 0; guard < 2000 && !f.resultsShown(); ++guard) f.backend.step();
    ASSERT_TRUE(f.resultsShown());
    EXPECT_FALSE(f.offerShown());
    // A last line with the gap's prefix shows that the results did ask for an interstitial and
    // were turned down by the gap, rather than not asking.
    EXPECT_EQ(f.log.lines.back().rfind(kPassedTime, 0), 0u);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 0);
    // The next match's results, past the gap, get it.
    f.backend.runFor(10.0);
    f.h.continueButton->click();
    f.start();
    // The interstitial made ready in the first match is still waiting, as the refused request left
    // its flag up.
    for (int guard = 0; guard < 4000 && !f.resultsShown(); ++guard) f.backend.step();
    ASSERT_TRUE(f.resultsShown());
    // Secures the next check: had the second match ended less than 23 s after the approval, a
    // missing ad would prove nothing.
    ASSERT_GE(f.realNow() - approvedAt, 23.0);
    EXPECT_EQ(countOf(f.primary.calls, "show"), 1);
    // One rewarded ad from the secondary network and one interstitial from the primary; the
    // refused request did not count.
    EXPECT_EQ(f.h.ads->shownAdCount, 2);
}

// A rewarded ad that the player skips pays nothing: the offer stays halted and declining it
// shows the results.
TEST(AdSchedulerInAMatch, ASkippedRewardedAdGivesNoSecondChance) {
    ServicesFixture f;
    f.start();
    f.freeze();
    for (int id = 1; id <= 6; ++id) f.giveCells(id, 10 * id);
    f.primary.makeReady("rewardedVideo");
    f.runUntil(10.0);
    ASSERT_TRUE(f.offerShown());
    f.h.watchButton->click();
    EXPECT_EQ(f.primary.calls.back(), "show rewardedVideo");
    f.primary.finish("rewardedVideo", ShowResult::Skipped);
    // The press on watch halted the offer and the skip does not start it again, so it is still
    // open after 80 frames, with the pawn still out.
    f.backend.step(80);
    EXPECT_TRUE(f.pawn(999).isPlayerKilled());
    EXPECT_TRUE(f.offerShown());
    // Decline keeps working in the halted offer, and the results open within the click itself,
    // with no frame in between.
    f.h.declineButton->click();
    EXPECT_TRUE(f.resultsShown());
}

}  // namespace
}  // namespace hl
