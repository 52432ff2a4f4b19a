// The game's own scene with the house ad networks behind the ad scheduler, on the scripted
// clock: what a player sees when eliminated with an ad at hand, and after the match.
#include <gtest/gtest.h>

#include "engine/HouseAdPlayer.h"
#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIText.h"
#include "screens/UIController.h"
#include "support/FlowFixture.h"

namespace hl {
namespace {

struct HouseNetworks {
    HouseAdTuning tuning;  // 2 s loads, every load fills, 5 s ads
    HouseAdPlayer player{tuning.adSeconds};
    HousePrimaryAdNetwork primary{player, tuning, 3};
    HouseSecondaryAdNetwork secondary{player, tuning, 4};

    SceneServices services() {
        SceneServices s;
        s.primaryAds = &primary;
        s.secondaryAds = &secondary;
        return s;
    }
};

// A frozen match in which the player's pawn, alone at the floor, is the first to go, 10 s in.
struct HouseAdsMatch : HouseNetworks, ::testing::Test {
    HouseAdsMatch() : f(services()) { player.attach(f.scene); }

    void loseFirstStep() {
        f.start();
        f.freeze();
        f.runUntil(10.0);
        ASSERT_EQ(f.eliminated(), std::vector<int>{999});
    }
    bool adOnScreen() const { return player.adPanel()->activeInHierarchy(); }

    FlowFixture f;
};

TEST_F(HouseAdsMatch, WatchingTheRewardedAdToItsEndRevivesThePlayer) {
    loseFirstStep();
    ASSERT_TRUE(f.offerShown()) << "the house network had a rewarded ad ready";
    f.h.watchButton->click();
    EXPECT_TRUE(adOnScreen());
    EXPECT_EQ(player.countdownText()->text, "Ad ends in 5");

    f.runUntil(14.875);
    EXPECT_TRUE(adOnScreen());
    EXPECT_EQ(player.countdownText()->text, "Ad ends in 1");
    EXPECT_TRUE(f.pawn(999).isPlayerKilled()) << "no reward before the end";

    f.runUntil(15.0);
    EXPECT_FALSE(adOnScreen());
    EXPECT_FALSE(f.pawn(999).isPlayerKilled());
    EXPECT_FALSE(f.offerShown());
    EXPECT_FALSE(f.resultsShown());
    EXPECT_EQ(f.h.game->gameState, GameStates::IN_GAME);
    EXPECT_TRUE(f.h.ui->inGamePanel->activeSelf());
    // The match goes on: the clock takes the next pawn once the revived step has run again.
    f.giveCells(999, 200);
    f.runUntil(26.0);
    EXPECT_EQ(f.eliminated().size(), 1u);
    EXPECT_FALSE(f.pawn(999).isPlayerKilled());
}

TEST_F(HouseAdsMatch, ClosingTheRewardedAdEarlyGivesNoSecondChance) {
    loseFirstStep();
    ASSERT_TRUE(f.offerShown());
    f.h.watchButton->click();
    f.runUntil(12.0);
    player.closeButton()->click();
    f.runUntil(20.0);
    EXPECT_FALSE(adOnScreen());
    EXPECT_TRUE(f.pawn(999).isPlayerKilled());
    EXPECT_TRUE(f.offerShown()) << "the offer waits for the player's answer";
    f.h.declineButton->click();
    EXPECT_TRUE(f.resultsShown());
}

TEST_F(HouseAdsMatch, DecliningBringsTheResultsWithAnInterstitialOverThem) {
    loseFirstStep();
    f.h.declineButton->click();
    ASSERT_TRUE(f.resultsShown());
    EXPECT_TRUE(adOnScreen()) << "the first gap of 7 s has long passed";
    EXPECT_NE(player.adText()->text, "");
    f.runUntil(15.0);
    EXPECT_FALSE(adOnScreen());
    EXPECT_TRUE(f.resultsShown());
}

}  // namespace
}  // namespace hl
