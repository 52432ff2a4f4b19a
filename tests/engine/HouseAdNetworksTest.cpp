// The house ad networks on the scripted clock: when loads report, how often they fill, what a
// shown ad reports when it runs out or is closed, the banner strip, and that every report
// arrives inside a frame, never inside the call that caused it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/HouseAdPlayer.h"
#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIRect.h"
#include "platform/UIText.h"
#include "support/TestScene.h"

namespace hl {
namespace {

using Notes = std::vector<std::string>;

// Writes "what:detail@frame" for every primary report.
struct PrimaryRecorder : PrimaryAdListener {
    explicit PrimaryRecorder(Scene& scene) : scene(scene) {}
    void onPrimaryReady(const std::string& id) override { note("ready:" + id); }
    void onPrimaryDidError(const std::string& message) override { note("error:" + message); }
    void onPrimaryDidStart(const std::string& id) override { note("start:" + id); }
    void onPrimaryDidFinish(const std::string& id, ShowResult r) override {
        // Indexed by the enum's value, so the names must stay in the order of ShowResult.
        static const char* const names[] = {"Failed", "Skipped", "Finished"};
        note("finish:" + id + ":" + names[static_cast<int>(r)]);
    }
    // The frame is read when the report arrives, so a report made inside the causing call would
    // carry an earlier number than the tests expect.
    void note(const std::string& s) { notes.push_back(s + "@" + std::to_string(scene.time().frameCount)); }
    Scene& scene;
    Notes notes;
};

// The secondary network's receiver, a component found by its object's name.
struct EventReceiver : Behaviour<EventReceiver>, SecondaryAdListener {
    void onSecondaryEventReceived(const std::string& ev) override {
        // The quotes make spaces at either end of an event's text visible, as in ' LOADFAILED'
        // below.
        notes->push_back("'" + ev + "'@" + std::to_string(scene().time().frameCount));
    }
    // Set by HouseAds right after the component is added; an event before that would go through
    // null.
    Notes* notes = nullptr;
};

// One-second frames keep the frame numbers readable: frame n ends n seconds in.
struct HouseAds : TestScene {
    // Both networks share one player, so one's ad can be on screen when the other is asked. They
    // get neighbouring seeds, so that their fill draws do not run in step.
    explicit HouseAds(HouseAdTuning t = {}, std::uint64_t seed = 7)
        : TestScene(1.0f), tuning(t), player(t.adSeconds), primary(player, t, seed), secondary(player, t, seed + 1),
          recorder(scene) {
        // The secondary network finds its receiver by this name, so it must match what the tests
        // pass to setEventListener.
        GameObject& receiverObject = scene.createObject("Ad Receiver");
        receiverObject.addComponent<EventReceiver>().notes = &events;
        // Stands for the game's own widgets and is made before the player attaches, giving the
        // overlay something to be drawn over.
        scene.createObject("Game Panel").addComponent<UIRect>(0.1f, 0.1f, 0.8f, 0.8f, Color{0, 0, 0, 1});
        player.attach(scene);
        scene.begin();
        primary.addListener(&recorder);
    }
    const Notes& notes() const { return recorder.notes; }

    HouseAdTuning tuning;
    // Declared before the two networks, which are given it when they are built.
    HouseAdPlayer player;
    HousePrimaryAdNetwork primary;
    HouseSecondaryAdNetwork secondary;
    PrimaryRecorder recorder;
    Notes events;
};

// Initialising at frame 0 starts a load of two seconds for each placement, so all three report in
// frame 2 and nothing is heard in frame 1.
TEST(HousePrimaryAdNetwork, LoadsEveryPlacementAfterTheDelayAndReportsInsideFrames) {
    HouseAds ads;
    ads.primary.initialize("1234567", false);
    EXPECT_TRUE(ads.notes().empty()) << "nothing may be reported inside initialize()";
    ads.backend.step();
    EXPECT_TRUE(ads.notes().empty());
    EXPECT_FALSE(ads.primary.isReady("video"));
    ads.backend.step();
    EXPECT_EQ(ads.notes(), (Notes{"ready:video@2", "ready:rewardedVideo@2", "ready:bannerPlacement@2"}));
    EXPECT_TRUE(ads.primary.isReady("video"));
    EXPECT_TRUE(ads.primary.isReady("rewardedVideo"));
    EXPECT_FALSE(ads.primary.isReady("elsewhere"));
    // A second initialise starts no second round of loads.
    ads.primary.initialize("1234567", false);
    // Five more frames are more than a second round of loads would need to report.
    ads.backend.step(5);
    EXPECT_EQ(ads.notes().size(), 3u);
}

TEST(HousePrimaryAdNetwork, RewardedAdRunsItsLengthThenFinishesAndReloads) {
    HouseAds ads;
    ads.primary.initialize("1234567", false);
    ads.backend.step(2);
    ads.recorder.notes.clear();

    // Shown at frame 2: the start is reported in the next frame, 3, the five seconds end in frame
    // 7, and the reload of two seconds is ready in frame 9.
    ads.primary.show("rewardedVideo");
    EXPECT_TRUE(ads.player.adPanel()->activeSelf()) << "the ad covers the game at once";
    EXPECT_FALSE(ads.primary.isReady("rewardedVideo"));
    EXPECT_TRUE(ads.notes().empty());
    // The first entry is read before any frame has passed, so six entries cover five seconds; "-"
    // stands for a panel that has gone.
    std::vector<std::string> countdown{ads.player.countdownText()->text};
    for (int i = 0; i < 5; ++i) {
        ads.backend.step();
        countdown.push_back(ads.player.adPanel()->activeSelf() ? ads.player.countdownText()->text : "-");
    }
    EXPECT_EQ(countdown, (std::vector<std::string>{"Ad ends in 5", "Ad ends in 4", "Ad ends in 3", "Ad ends in 2",
                                                   "Ad ends in 1", "-"}));
    ads.backend.step(2);
    EXPECT_EQ(ads.notes(), (Notes{"start:rewardedVideo@3", "finish:rewardedVideo:Finished@7", "ready:rewardedVideo@9"}));
}

TEST(HousePrimaryAdNetwork, ClosingEarlySkipsAndTheReportWaitsForTheNextFrame) {
    struct Case {
        const char* placement;  // "" = the default placement
        const char* expected;
    };
    for (const Case& c : {Case{"rewardedVideo", "finish:rewardedVideo:Skipped@5"}, Case{"", "finish:video:Skipped@5"}}) {
        SCOPED_TRACE(c.placement);
        HouseAds ads;
        ads.primary.initialize("1234567", false);
        ads.backend.step(2);
        ads.recorder.notes.clear();
        // An empty name takes the overload without arguments, which is expected to play "video".
        if (*c.placement)
            ads.primary.show(c.placement);
        else
            ads.primary.show();
        ads.backend.step(2);
        // Clicked between frames 4 and 5. The panel goes inside the click, but the Skipped report
        // carries frame 5.
        ads.player.closeButton()->click();
        EXPECT_FALSE(ads.player.adPanel()->activeSelf()) << "the close control hides the ad at once";
        EXPECT_EQ(ads.notes().size(), 1u) << "only the start so far";
        ads.backend.step();
        ASSERT_EQ(ads.notes().size(), 2u);
        EXPECT_EQ(ads.notes()[1], c.expected);
    }
}

TEST(HousePrimaryAdNetwork, ShowsThatCannotPlayFail) {
    HouseAds ads;
    ads.primary.initialize("1234567", false);
    // A refused show makes two reports, the error and then a Failed finish, so a caller waiting
    // for the end of an ad is not left hanging.
    ads.primary.show("rewardedVideo");  // still loading
    ads.backend.step();
    EXPECT_EQ(ads.notes(), (Notes{"error:house ads: placement rewardedVideo is not ready@1",
                                  "finish:rewardedVideo:Failed@1"}));
    EXPECT_FALSE(ads.player.adPanel()->activeSelf());

    // Frame 2, when the loads come in. Their ready reports are cleared so that the list below
    // holds what the two shows caused.
    ads.backend.step();
    ads.recorder.notes.clear();
    ads.primary.show("video");
    // Asked in the same frame as the first, before its start has even been reported; the player
    // already counts as busy.
    ads.primary.show("rewardedVideo");  // another ad is on screen
    ads.backend.step();
    // Still loaded, and said so again. Before, the scheduler, which clears its flag on asking,
    // never heard of the placement again: no more of its ads in that run.
    EXPECT_EQ(ads.notes(), (Notes{"start:video@3", "error:house ads: placement rewardedVideo is not ready@3",
                                  "finish:rewardedVideo:Failed@3", "ready:rewardedVideo@3"}));
    EXPECT_TRUE(ads.primary.isReady("rewardedVideo")) << "a refused show uses nothing up";
}

TEST(HousePrimaryAdNetwork, EmptyLoadsReportAnErrorAndRetryLater) {
    HouseAdTuning t;
    // A fill of 0 makes this placement's loads come back empty while the other two still fill.
    t.rewardedFill = 0.0f;
    t.retrySeconds = 3.0f;
    HouseAds ads(t);
    ads.primary.initialize("1234567", false);
    ads.backend.step(5);
    // The first load comes back empty at 2 and the next answer is due at 2 + 3 = 5: the retry time
    // runs from one report to the next, with no load time added on top.
    EXPECT_EQ(ads.notes(), (Notes{"ready:video@2", "error:house ads: no ad to show for placement rewardedVideo@2",
                                  "ready:bannerPlacement@2", "error:house ads: no ad to show for placement rewardedVideo@5"}));
    EXPECT_FALSE(ads.primary.isReady("rewardedVideo"));
}

TEST(HousePrimaryAdNetwork, BannerStripAtTheBottomOnceItsPlacementIsReady) {
    HouseAds ads;
    ads.primary.initialize("1234567", false);
    // Refused while the placement loads. Unlike a refused ad, a refused banner brings the error
    // alone, with no Failed finish.
    ads.primary.showBanner("bannerPlacement");
    ads.backend.step();
    EXPECT_FALSE(ads.player.isBannerShown());
    EXPECT_EQ(ads.notes(), (Notes{"error:house ads: placement bannerPlacement is not ready@1"}));
    ads.backend.step();
    ads.primary.showBanner("bannerPlacement");
    ASSERT_TRUE(ads.player.isBannerShown());
    const UIRect* strip = ads.player.bannerStrip()->getComponent<UIRect>();
    // Positions and sizes are shares of the view with y up, so this is the bottom edge, and a
    // width of 1 is the full width.
    EXPECT_EQ(strip->y, 0.0f);
    EXPECT_EQ(strip->w, 1.0f);
    EXPECT_LT(strip->h, 0.1f);
    EXPECT_FALSE(ads.player.bannerStrip()->children().front()->getComponent<UIText>()->text.empty());
    // Four times the length of an ad, so a banner that ran on the ad's clock would be gone.
    ads.backend.step(20);
    EXPECT_TRUE(ads.player.isBannerShown()) << "a banner stays";
}

TEST(HouseAdPlayer, OverlayIsDrawnLastAndTakesPresses) {
    HouseAds ads;
    // Scene order is drawing order: every widget of the scene comes before the ad's panel.
    const std::vector<GameObject*>& order = ads.scene.objectsInOrder();
    // The two positions start past the end of the list, so a banner that is not found fails the
    // comparison with the panel.
    std::size_t panelAt = order.size(), bannerAt = order.size(), lastOther = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        GameObject* o = order[i];
        if (o == ads.player.adPanel()) panelAt = i;
        if (o == ads.player.bannerStrip()) bannerAt = i;
        bool ours = false;
        // Climbs from the object to the root: anything under "House Ads" belongs to the player and
        // does not count as a widget of the game.
        for (GameObject* p = o; p; p = p->parent()) ours = ours || p->name() == "House Ads";
        if (!ours && o->getComponent<UIRect>()) lastOther = i;
    }
    EXPECT_LT(lastOther, panelAt);
    EXPECT_LT(bannerAt, panelAt) << "a full-screen ad covers the banner too";
    const UIRect* panel = ads.player.adPanel()->getComponent<UIRect>();
    // Both sides are shares of the view, so a product of 1 is a panel over the whole of it; the
    // full alpha below lets nothing show through.
    EXPECT_EQ(panel->w * panel->h, 1.0f);
    EXPECT_EQ(panel->background.a, 1.0f);
    EXPECT_EQ(ads.player.closeButton()->label, "Close");
}

TEST(HouseSecondaryAdNetwork, LoadsWhenAskedAndReportsByText) {
    HouseAds ads;
    ads.secondary.setSdkKey("key");
    ads.secondary.initialize();
    ads.secondary.setEventListener("Ad Receiver");
    ads.secondary.preloadInterstitial();
    ads.secondary.loadRewarded();
    // If this started a load of its own, a second 'LOADEDINTER' would turn up in the list.
    ads.secondary.preloadInterstitial();  // again while it loads: still one load
    EXPECT_TRUE(ads.events.empty());
    ads.backend.step(2);
    EXPECT_EQ(ads.events, (Notes{"'LOADEDINTER'@2", "'LOADEDREWARDED'@2"}));

    ads.events.clear();
    // Shown at frame 2, it ends at 2 + 5 = 7. The rewarded ad is shown at frame 8, after six
    // steps, and ends at 13.
    ads.secondary.showInterstitial();
    ads.backend.step(6);
    ads.secondary.showRewarded();
    ads.backend.step(6);
    EXPECT_EQ(ads.events, (Notes{"'HIDDENINTER'@7", "'REWARDAPPROVED'@13"}));
    // It does not load again until asked.
    ads.secondary.showInterstitial();
    ads.backend.step(4);
    EXPECT_FALSE(ads.player.adPanel()->activeSelf());
    EXPECT_EQ(ads.events.size(), 2u);
}

// The rewarded ad, closed at frame 5, sends nothing at all, while the interstitial, closed at
// frame 11, reports itself hidden in frame 12, just as if it had run out.
TEST(HouseSecondaryAdNetwork, ClosedEarlyInterstitialStillHidesButRewardedGivesNothing) {
    HouseAds ads;
    ads.secondary.initialize();
    ads.secondary.setEventListener("Ad Receiver");
    ads.secondary.preloadInterstitial();
    ads.secondary.loadRewarded();
    ads.backend.step(2);
    ads.events.clear();
    ads.secondary.showRewarded();
    ads.backend.step(3);
    ads.player.closeButton()->click();
    ads.backend.step(5);
    ads.secondary.showInterstitial();
    ads.backend.step();
    ads.player.closeButton()->click();
    ads.backend.step();
    EXPECT_EQ(ads.events, (Notes{"'HIDDENINTER'@12"}));
}

TEST(HouseSecondaryAdNetwork, FailedLoadsAndMissingReceiver) {
    HouseAdTuning t;
    t.interstitialFill = 0.0f;
    t.rewardedFill = 0.0f;
    HouseAds ads(t);
    ads.secondary.setEventListener("Ad Receiver");
    // This failure needs no load, so it is reported in the very next frame, 1. The two loads asked
    // for after initialising take their two seconds and fail in frame 3.
    ads.secondary.preloadInterstitial();  // before initialise: fails
    ads.backend.step();
    ads.secondary.initialize();
    ads.secondary.preloadInterstitial();
    ads.secondary.loadRewarded();
    ads.backend.step(2);
    EXPECT_EQ(ads.events, (Notes{"' LOADFAILED'@1", "' LOADFAILED'@3", "'LOADREWARDEDFAILED'@3"}));

    // Both loads fail again, but nobody takes the events: the list stays at three, and the log
    // names the missing receiver once for the two.
    ads.secondary.setEventListener("Nobody");
    ads.secondary.preloadInterstitial();
    ads.secondary.loadRewarded();
    ads.backend.step(2);
    EXPECT_EQ(ads.events.size(), 3u);
    int lines = 0;
    // Adds 1 for each line that holds the quoted name.
    for (const std::string& l : ads.log.lines) lines += l.find("\"Nobody\"") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one line for a missing receiver, not one per event";
}

// Turns 400 loads into a string of 1s and 0s, so that whole runs can be compared by seed.
TEST(HouseSecondaryAdNetwork, FillRateIsAChancePerLoadAndReplaysFromItsSeed) {
    auto run = [](std::uint64_t seed) {
        HouseAdTuning t;
        t.interstitialFill = 0.5f;
        // One load fits one frame, so each step brings exactly the answer that at(0) reads.
        t.loadSeconds = 1.0f;
        HouseAds ads(t, seed);
        ads.secondary.initialize();
        ads.secondary.setEventListener("Ad Receiver");
        std::string outcome;
        for (int i = 0; i < 400; ++i) {
            ads.events.clear();
            ads.secondary.preloadInterstitial();
            ads.backend.step();
            outcome += ads.events.at(0).find("LOADEDINTER") != std::string::npos ? '1' : '0';
            if (outcome.back() == '1') {  // use it up, so the next request loads anew
                ads.secondary.showInterstitial();
                ads.player.closeButton()->click();
                ads.backend.step();
            }
        }
        return outcome;
    };
    const std::string a = run(11);
    const auto filled = std::count(a.begin(), a.end(), '1');
    // At a chance of one half, 400 loads give 200 on average with a standard deviation of 10, so
    // the bounds lie four deviations out on either side.
    EXPECT_GT(filled, 160);
    EXPECT_LT(filled, 240);
    EXPECT_EQ(run(11), a);
    EXPECT_NE(run(12), a);
}

TEST(HouseAdPlayer, ForgetsItsSceneWhenTheSceneGoesFirst) {
    HouseAdTuning t;
    // Declared outside the block below, so the player and the network outlive the scene they were
    // used with.
    HouseAdPlayer player(t.adSeconds);
    HousePrimaryAdNetwork primary(player, t, 1);
    {
        TestScene test(1.0f);
        player.attach(test.scene);
        test.scene.begin();
        primary.initialize("1234567", false);
        test.backend.step(2);
        // The scene is torn down with an ad still on screen, when the player holds the most that
        // it has to let go of.
        primary.show("video");
        EXPECT_TRUE(player.isPlaying());
    }
    EXPECT_FALSE(player.isAttached());
    EXPECT_FALSE(player.isPlaying());
    // Null rather than a pointer to an object that went with its scene.
    EXPECT_EQ(player.adPanel(), nullptr);
    // A scene that never began (a window that failed to start) wakes nothing, so no onDestroy
    // tells the player; the player must let go all the same.
    { TestScene unbegun(1.0f); player.attach(unbegun.scene); }
    EXPECT_FALSE(player.isAttached());
    EXPECT_EQ(player.adPanel(), nullptr);
    // And a new scene can take the player on.
    TestScene again(1.0f);
    // Attaching again has to build a new overlay in this scene, after two earlier scenes have
    // gone.
    player.attach(again.scene);
    again.scene.begin();
    EXPECT_NE(player.adPanel(), nullptr);
}

}  // namespace
}  // namespace hl
