// The pause every host shares: when the host loses the player (a hidden page, a minimised or
// unfocused window) a running match stops behind the pause screen, no game time passes however
// long the gap, and Resume goes on from the same place. Menus have nothing to pause.
#include "frontend/Frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/MemoryKeyValueStore.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "platform/GameObject.h"
#include "engine/HouseAdPlayer.h"
#include "frontend/FrontendServices.h"
#include "platform/UIButton.h"
#include "screens/UIController.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

struct PauseFixture {
    PauseFixture() {
        FrontendSetup setup;
        setup.log = &log;
        setup.store = &store;
        setup.seed = 11;
        game = std::make_unique<Frontend>(std::move(setup));
        ViewInfo view;
        view.windowWidth = view.drawableWidth = 540;
        view.windowHeight = view.drawableHeight = 960;
        game->setView(view);
    }
    // Frames of 1/60 s on the host's clock, laid out as a host's draw would.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            game->frame(now += 1.0 / 60.0);
            game->layOut();
        }
    }
    Vec3 player() const { return game->report().player; }
    bool pauseShown() const { return game->handles().pausePanel->activeInHierarchy(); }

    CaptureLog log;
    MemoryKeyValueStore store;
    std::unique_ptr<Frontend> game;
    double now = 0.0;
};

TEST(FrontendPauseTest, AHiddenGapInAMatchPassesNoGameTimeAndResumeGoesOn) {
    PauseFixture f;
    f.game->begin(true);
    f.play(4 * 60);  // the countdown, then a second of play
    ASSERT_TRUE(f.game->report().inMatch);
    const Vec3 before = f.player();

    f.game->pause();
    EXPECT_TRUE(f.game->paused());
    EXPECT_TRUE(f.pauseShown());
    f.game->frame(f.now += 10.5);  // the first frame back from a hidden tab
    f.play(30);                    // the player looks at the pause screen
    const Vec3 held = f.player();
    EXPECT_EQ(held.x, before.x);
    EXPECT_EQ(held.z, before.z);
    EXPECT_TRUE(f.game->report().inMatch);
    EXPECT_LE(f.game->report().largestStep, FrameClock::kMaxStep);

    // Enter or Space: before, the pause screen had no main button, and only a press left it.
    EXPECT_TRUE(f.game->input().command(InputRouter::Command::PressMain));
    EXPECT_FALSE(f.game->paused());
    EXPECT_FALSE(f.pauseShown());
    f.play(30);
    const Vec3 after = f.player();
    EXPECT_GT(std::abs(after.x - held.x) + std::abs(after.z - held.z), 0.1f) << "the match goes on";
    EXPECT_LE(f.game->report().largestStep, FrameClock::kMaxStep);
}

// Before, the match's music played on behind the pause screen, the window minimised or not.
TEST(FrontendPauseTest, ThePauseScreenIsSilentAndResumeBringsTheMusicBack) {
    PauseFixture f;
    f.game->begin(true);
    f.play(4 * 60);
    ASSERT_TRUE(f.game->report().inMatch);
    // The loudest sample of the next 0.1 s, past the mixer's few milliseconds of ramp.
    auto loudest = [&f] {
        const int frames = f.game->sound().sampleRate() / 10;
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        f.game->sound().mix(out.data(), frames);
        float most = 0.0f;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i) most = std::max(most, std::fabs(out[i]));
        return most;
    };
    ASSERT_GT(loudest(), 0.01f) << "the match's music plays";
    f.game->pause();
    f.play(1);
    EXPECT_EQ(loudest(), 0.0f);
    f.play(30);  // the player reads the pause screen
    EXPECT_TRUE(f.game->input().command(InputRouter::Command::PressMain));
    f.play(1);
    EXPECT_GT(loudest(), 0.01f) << "the music comes back with the match";
}

// Before, the offer ran out behind a minimised window, and a match revived by the offer's ad
// played on unseen until the player was out again.
TEST(FrontendPauseTest, TheSecondChanceOfferWaitsAndARevivedMatchWaitsForThePlayer) {
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "left during the ad" : "left during the offer");
        PauseFixture f;
        f.game->begin(true);
        const UIController& ui = *f.game->handles().ui;
        for (int i = 0; i < 120 * 60 && !ui.secondPanel->activeInHierarchy(); ++i) f.play(1);
        ASSERT_TRUE(ui.secondPanel->activeInHierarchy()) << "the idle player is offered a second chance";
        if (!watch) {
            f.game->pause();
            EXPECT_TRUE(f.pauseShown());
            f.play(10 * 60);
            EXPECT_TRUE(ui.secondPanel->activeInHierarchy()) << "ten seconds away did not use up the offer";
            f.game->resume();
            f.play(6 * 60);
            EXPECT_TRUE(ui.timeoutPanel->activeInHierarchy()) << "the offer runs out once back";
            continue;
        }
        f.game->handles().watchButton->click();
        f.play(1);
        ASSERT_TRUE(f.game->services()->adPlayer().isPlaying());
        f.game->pause();
        EXPECT_FALSE(f.pauseShown()) << "the ad plays on";
        for (int i = 0; i < 60 * 60 && f.game->services()->adPlayer().isPlaying(); ++i) f.play(1);
        f.play(1);
        ASSERT_TRUE(f.game->report().inMatch) << "revived";
        EXPECT_TRUE(f.pauseShown());
        const Vec3 held = f.player();
        f.play(5 * 60);
        EXPECT_EQ(f.player().x, held.x);
        EXPECT_EQ(f.player().z, held.z);
        EXPECT_TRUE(f.game->report().inMatch);
        f.game->resume();
        EXPECT_FALSE(f.pauseShown());
    }
}

TEST(FrontendPauseTest, TheCountdownWaitsToo) {
    PauseFixture f;
    f.game->begin(true);
    f.play(60);
    f.game->pause();
    f.play(10 * 60);
    EXPECT_FALSE(f.game->report().inMatch) << "ten seconds on the pause screen did not end a 3 s countdown";
    f.game->resume();
    f.play(3 * 60);
    EXPECT_TRUE(f.game->report().inMatch);
}

TEST(FrontendPauseTest, OnTheMenuNothingWaits) {
    PauseFixture f;
    f.game->begin(false);
    f.play(5);
    f.game->pause();
    EXPECT_FALSE(f.game->paused());
    EXPECT_FALSE(f.pauseShown());
    EXPECT_TRUE(f.game->report().menuShown);
}

}  // namespace
}  // namespace hl
