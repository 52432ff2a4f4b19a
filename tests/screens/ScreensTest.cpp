// The screens as the player sees them: what each countdown label reads when a frame is drawn,
// for frame lengths from a smooth 60 Hz to a three-second stall, the offer's watch control
// without an ad, the privacy-policy control, and the results in the user's number format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/UserLocale.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "platform/GameObject.h"
#include "platform/ServiceSettings.h"
#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "support/FlowFixture.h"
#include "support/RecordingBrowser.h"

namespace hl {
namespace {

// What the countdown showed: the label right after the press, the label in each drawn frame,
// and the frame in which the match began. The press comes between frames, as a click does in
// the window; like every step of the countdown it takes off the last frame's delta time.
struct CountdownSeen {
    std::string afterPress;
    std::vector<std::string> drawn;  // label text at draw time, one per frame the panel showed
    int startFrame = -1;             // frames after the press until the match began (0: in the press)
};

CountdownSeen watchCountdown(float frameTime) {
    FlowFixture f(1, frameTime);
    CountdownSeen seen;
    UIController& ui = *f.h.ui;
    f.scene.setDrawHook([&] {
        if (ui.beforeStartPanel->activeInHierarchy()) seen.drawn.push_back(ui.beforeStartRemainingTimeText->text);
    });
    f.backend.step(3);  // the menu has been up a while
    f.h.startButton->click();
    seen.afterPress = ui.beforeStartRemainingTimeText->text;
    for (int frame = 0; frame <= 400 && seen.startFrame < 0; ++frame) {
        if (frame > 0) f.backend.step();
        if (f.h.game->gameState == GameStates::IN_GAME) {
            seen.startFrame = frame;
            EXPECT_EQ(ui.beforeStartRemainingTimeText->text, "0");
            EXPECT_FALSE(ui.beforeStartPanel->activeSelf());
            EXPECT_TRUE(ui.inGamePanel->activeSelf());
        } else {
            EXPECT_NE(ui.beforeStartRemainingTimeText->text, "0") << "frame " << frame;
        }
    }
    return seen;
}

std::vector<std::string> distinct(const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const auto& s : all)
        if (out.empty() || out.back() != s) out.push_back(s);
    return out;
}

TEST(CountdownTest, CountsDownFromThreeAndStartsTheMatchWhenTheTimeIsUp) {
    const struct {
        float frameTime;
        const char* afterPress;
        std::vector<std::string> drawn;  // distinct labels drawn, in order
        int startFrame;
    } cases[] = {
        {1.0f / 60.0f, "3", {"3", "2", "1"}, 180},  // 1/60 in floats falls short: one frame more
        {0.125f, "3", {"3", "2", "1"}, 23},
        {0.4f, "3", {"3", "2", "1"}, 7},
        {0.75f, "3", {"3", "2", "1"}, 3},
        {1.0f, "2", {"2", "1"}, 2},
        {1.5f, "2", {"2"}, 1},
        {3.0f, "0", {}, 0},  // a three-second frame ends it at once: "0" and the match starts
        {5.0f, "0", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameTime << " s");
        const CountdownSeen seen = watchCountdown(c.frameTime);
        EXPECT_EQ(seen.afterPress, c.afterPress);
        EXPECT_EQ(distinct(seen.drawn), c.drawn);
        EXPECT_EQ(seen.startFrame, c.startFrame);
    }
}

TEST(CountdownTest, PressingStartAgainRestartsAtThreeWithOneCountdownRunning) {
    FlowFixture f(1, 0.125f);
    f.h.startButton->click();
    f.backend.runFor(2.0);
    ASSERT_EQ(f.h.ui->beforeStartRemainingTimeText->text, "1");
    f.h.startButton->click();
    EXPECT_EQ(f.h.ui->beforeStartRemainingTimeText->text, "3");
    f.backend.runFor(2.75);
    EXPECT_EQ(f.h.game->gameState, GameStates::MAIN_MENU) << "the first countdown must be gone";
    f.backend.step();
    EXPECT_EQ(f.h.game->gameState, GameStates::IN_GAME);
}

// The player's pawn, frozen at the floor and last in the list, goes at the first step; a
// rewarded ad is ready then, so the offer shows.
void loseWithOffer(FlowFixture& f) {
    f.start();
    f.freeze();
    f.h.ads->primary_isRewardedReady = true;
    f.runUntil(10.0);
    ASSERT_TRUE(f.offerShown());
}

TEST(OfferTest, TheSecondsLabelNeverReadsZeroAtAnyFrameLength) {
    for (float frameTime : {1.0f / 60.0f, 0.125f, 0.3f, 1.0f, 2.5f}) {
        SCOPED_TRACE(testing::Message() << "frame " << frameTime << " s");
        FlowFixture f(1, 0.125f);
        loseWithOffer(f);
        std::vector<std::string> drawn;
        UIController& ui = *f.h.ui;
        f.scene.setDrawHook([&] {
            if (ui.secondPanel->activeInHierarchy()) drawn.push_back(ui.timerText->text);
        });
        f.backend.setFrameTime(frameTime);
        const double shownAt = f.now();
        while (f.offerShown() && f.now() - shownAt < 10.0) f.backend.step();
        ASSERT_TRUE(f.resultsShown());
        EXPECT_GE(f.now() - shownAt, 5.0 - 0.125 - 1e-4) << "the offer lasts five seconds";
        for (const auto& label : drawn) EXPECT_NE(label, "0");
        EXPECT_EQ(ui.timerText->text, drawn.empty() ? "5" : drawn.back()) << "kept its last text";
        EXPECT_EQ(ui.progressSecondChance->fillAmount, 0.0f);
    }
}

TEST(OfferTest, WatchWithNoAdReadyHaltsTheOfferAndLeavesBothControlsWorking) {
    FlowFixture f(1, 0.125f);
    loseWithOffer(f);
    f.backend.step(6);
    // The ad that was ready when the player fell has gone by the time the control is pressed.
    f.h.ads->primary_isRewardedReady = false;
    f.h.watchButton->click();
    const std::string label = f.h.ui->timerText->text;
    const float bar = f.h.ui->progressSecondChance->fillAmount;
    f.backend.runFor(7.0);
    EXPECT_TRUE(f.offerShown()) << "halted, not timed out";
    EXPECT_EQ(f.h.ui->timerText->text, label);
    EXPECT_EQ(f.h.ui->progressSecondChance->fillAmount, bar);

    f.h.watchButton->click();  // another attempt, still no ad: stays halted
    f.backend.runFor(1.0);
    EXPECT_TRUE(f.offerShown());
    EXPECT_FALSE(f.resultsShown());

    f.h.declineButton->click();
    EXPECT_TRUE(f.resultsShown());
    EXPECT_FALSE(f.offerShown());
    f.h.continueButton->click();
    EXPECT_TRUE(f.h.ui->mainMenuPanel->activeSelf());
    EXPECT_FALSE(f.resultsShown());
}

TEST(PolicyTest, ThePrivacyPolicyControlOpensTheAddressFromTheSettings) {
    RecordingBrowser browser;
    ServiceSettings settings;
    settings.privacyPolicyAddress = "https://hueland.example/privacy";
    SceneServices services;
    services.browser = &browser;
    services.settings = &settings;
    FlowFixture f(services);
    ASSERT_NE(f.h.policyButton, nullptr);
    EXPECT_TRUE(f.h.policyButton->gameObject().activeInHierarchy()) << "on the main menu";
    f.h.policyButton->click();
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://hueland.example/privacy"});
    EXPECT_TRUE(f.h.ui->mainMenuPanel->activeSelf()) << "the menu stays";
}

TEST(PolicyTest, WithoutABrowserThePolicyControlDoesNothing) {
    FlowFixture f;
    f.h.policyButton->click();
    EXPECT_TRUE(f.h.ui->mainMenuPanel->activeSelf());
}

TEST(NumberFormatTest, ResultsUseTheUsersDecimalSeparatorAndTheLeaderboardKeepsThePoint) {
    SceneServices services;
    services.decimalSeparator = ",";
    FlowFixture f(services);
    f.start();
    f.freeze();
    f.giveCells(999, 800);  // 801 cells: 12.515625 %
    f.runUntil(1.0);
    bool boardHasPoint = false;
    for (const RowView& row : f.board().rows) boardHasPoint |= row.text.find("12.5") != std::string::npos;
    EXPECT_TRUE(boardHasPoint) << "leaderboard rows keep the point";
    f.h.game->gameOver(true);
    ASSERT_TRUE(f.resultsShown());
    EXPECT_EQ(f.h.ui->scoreLabel(1)->text, "%12,5");
    EXPECT_EQ(f.h.ui->scoreLabel(7)->text, "%0,1");
}

// Needs the comma locale that the test command installs (de_DE.UTF-8).
TEST(NumberFormatTest, TheSeparatorFollowsTheEnvironmentsNumericLocale) {
    const char* saved[] = {std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG")};
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    const struct {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        const char* separator;
    } cases[] = {
        {"", "", "de_DE.UTF-8", ","},
        {"", "de_DE.UTF-8", "C", ","},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", "."},  // LC_ALL wins
        {"", "C.UTF-8", "de_DE.UTF-8", "."},
        {"", "", "", "."},
        {"", "", "xx_NOWHERE.UTF-8", "."},  // unknown locale: the point
    };
    for (const auto& c : cases) {
        const char* values[] = {c.lcAll, c.lcNumeric, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (*values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(userDecimalSeparator(), c.separator)
            << "LC_ALL=" << c.lcAll << " LC_NUMERIC=" << c.lcNumeric << " LANG=" << c.lang;
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

}  // namespace
}  // namespace hl
