// The match as the player lives it: when the clock warns and eliminates, who goes, the second
// chance, the results table and the way back to the menu. Seeded headless matches; pawns are
// held still and handed cells where a test needs to choose the ranking.
#include <algorithm>
#include <climits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIInputField.h"
#include "platform/UIText.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"
#include "support/FlowFixture.h"

namespace hl {
namespace {

using Cells = std::map<int, int>;  // pawn id -> cells handed to it on top of its own

void give(FlowFixture& f, const Cells& cells) {
    for (const auto& [id, n] : cells) f.giveCells(id, n);
}

// Distinct percentages, the player on top: bots go 6, 5, 4, 3, 2, 1.
const Cells kPlayerLeads = {{999, 100}, {1, 60}, {2, 50}, {3, 40}, {4, 30}, {5, 20}, {6, 10}};

std::vector<int> newlyOut(const std::vector<int>& before, const std::vector<int>& after) {
    std::vector<int> out;
    for (int id : after)
        if (std::find(before.begin(), before.end(), id) == before.end()) out.push_back(id);
    return out;
}

int interstitialRequests(const FlowFixture& f) {
    return static_cast<int>(std::count(f.log.lines.begin(), f.log.lines.end(), "showInterstitial called !"));
}

// ---------------------------------------------------------------------------------------------
// The elimination clock

// A live match at 60 frames a second: pawns roam and paint, the player's pawn is kept out of
// danger by owning a quarter of the ground. Every elimination is recorded when it shows.
TEST(MatchFlowClock, DefaultStepsEliminateAtTenThenEveryFiveAndTheSurvivorWinsAtThirtyFive) {
    FlowFixture f(3, 1.0f / 60.0f);
    f.start();
    std::vector<double> times;
    std::vector<int> out = f.eliminated();
    while (!f.resultsShown() && f.sinceStart() < 60.0) {
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 40; ++y) f.h.colorMap->setPoint(x, y, 999);
        f.backend.step();
        const std::vector<int> now = f.eliminated();
        const std::vector<int> fresh = newlyOut(out, now);
        if (fresh.empty()) continue;
        ASSERT_EQ(fresh.size(), 1u) << "at " << f.sinceStart();
        times.push_back(f.sinceStart());
        // The victim is the lowest living pawn at that moment.
        const PlayerController& victim = f.pawn(fresh[0]);
        for (int id : FlowFixture::ids()) {
            if (f.pawn(id).isPlayerKilled()) continue;
            EXPECT_LE(victim.getCompletePercentage(), f.pawn(id).getCompletePercentage())
                << "victim " << fresh[0] << " vs living " << id << " at " << f.sinceStart();
        }
        out = now;
    }
    ASSERT_EQ(times.size(), 6u);
    const double expected[] = {10, 15, 20, 25, 30, 35};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(times[i], expected[i], 1e-3) << "elimination " << i + 1;
    EXPECT_TRUE(f.resultsShown());
    EXPECT_NEAR(f.sinceStart(), 35.0, 1e-3);
    EXPECT_FALSE(f.pawn(999).isPlayerKilled());
    EXPECT_EQ(f.h.game->kalanPlayer, 1);
    EXPECT_EQ(f.h.game->gameState, GameStates::MAIN_MENU);
    EXPECT_FALSE(f.offerShown()) << "a winner gets no offer";
}

// Tokens per tick: "-" nothing shown, n the warning's seconds, x an elimination, | next step.
struct StepCase {
    int first;
    int others;
    std::string ticks;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << "steps " << c.first << " then " << c.others; }

class MatchFlowStepTimes : public ::testing::TestWithParam<StepCase> {};

TEST_P(MatchFlowStepTimes, WarningsAndEliminationsFollowTheStepTimes) {
    const StepCase& c = GetParam();
    FlowFixture f;
    ConfigManager::FIRST_ONE_KILL_SECONDS = c.first;
    ConfigManager::REAMINING_KILL_SECONDS = c.others;
    f.start();
    f.freeze();
    give(f, kPlayerLeads);
    EXPECT_EQ(tickTokens(f, 200, f.matchStart), c.ticks);
    EXPECT_EQ(f.eliminated(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

INSTANTIATE_TEST_SUITE_P(
    Tuning, MatchFlowStepTimes,
    ::testing::Values(
        StepCase{10, 5, "- - - - 5 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x win"},
        // A step of one second or less ends on its first tick; its warning is hidden at once.
        StepCase{1, 1, "x | x | x | x | x | x win"},
        StepCase{0, -3, "x | x | x | x | x | x win"},
        // Set by any code, the tunables cannot overflow the clock: it counts from -100 at most.
        StepCase{INT_MIN, INT_MIN, "x | x | x | x | x | x win"},
        StepCase{3, 2, "2 1 x | 1 x | 1 x | 1 x | 1 x | 1 x win"},
        // Steps of 6 or more open with N - 6 ticks that only re-sort.
        StepCase{6, 6, "5 4 3 2 1 x | 5 4 3 2 1 x | 5 4 3 2 1 x | 5 4 3 2 1 x | 5 4 3 2 1 x | 5 4 3 2 1 x win"},
        StepCase{12, 7,
                 "- - - - - - 5 4 3 2 1 x | - 5 4 3 2 1 x | - 5 4 3 2 1 x | - 5 4 3 2 1 x | - 5 4 3 2 1 x | "
                 "- 5 4 3 2 1 x win"},
        // Only the step of count 7 takes the first time, whatever the others are.
        StepCase{2, 8,
                 "1 x | - - 5 4 3 2 1 x | - - 5 4 3 2 1 x | - - 5 4 3 2 1 x | - - 5 4 3 2 1 x | "
                 "- - 5 4 3 2 1 x win"}));

// ---------------------------------------------------------------------------------------------
// Who is eliminated

struct Grant {
    double at;  // seconds after the match start
    int id;
    int cells;
};

struct VictimCase {
    const char* name;
    Cells cells;
    std::vector<Grant> later;
    std::vector<int> victims;
};
void PrintTo(const VictimCase& c, std::ostream* os) { *os << c.name; }

class MatchFlowVictims : public ::testing::TestWithParam<VictimCase> {};

TEST_P(MatchFlowVictims, TheLowestLivingPawnGoesAndTiesTakeTheOneFurtherDown) {
    const VictimCase& c = GetParam();
    FlowFixture f;
    f.start();
    f.freeze();
    give(f, c.cells);
    std::vector<Grant> later = c.later;
    std::vector<int> victims;
    std::vector<int> out;
    for (int s = 1; s <= 40 && !f.resultsShown(); ++s) {
        for (const Grant& g : later)
            if (g.at > s - 1 && g.at <= s) {
                f.runUntil(g.at);
                f.giveCells(g.id, g.cells);
            }
        f.runUntil(s);
        const std::vector<int> now = f.eliminated();
        for (int id : newlyOut(out, now)) victims.push_back(id);
        out = now;
    }
    EXPECT_EQ(victims, c.victims);
}

INSTANTIATE_TEST_SUITE_P(
    Rankings, MatchFlowVictims,
    ::testing::Values(
        VictimCase{"distinct", kPlayerLeads, {}, {6, 5, 4, 3, 2, 1}},
        VictimCase{"reverse", {{999, 100}, {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}}, {}, {1, 2, 3, 4, 5, 6}},
        // Equal percentages keep the list's order, so the last of them goes first.
        VictimCase{"tied groups", {{999, 100}, {1, 20}, {2, 20}, {3, 20}, {4, 40}, {5, 40}, {6, 40}}, {}, {3, 2, 1, 6, 5, 4}},
        // One to six cells are all below the 0.1 floor: a tie, however many cells.
        VictimCase{"all at the floor", {{999, 100}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}, {}, {6, 5, 4, 3, 2, 1}},
        // Bot 2 ranks above bot 1 until bot 1 draws level just before the first elimination:
        // the earlier ranking, not the id, breaks the tie.
        VictimCase{"tie after overtaking",
                   {{999, 100}, {1, 11}, {2, 21}, {3, 60}, {4, 60}, {5, 60}, {6, 60}},
                   {{9.5, 1, 10}},
                   {1, 2, 6, 5, 4, 3}},
        // The player's pawn tied with every bot at the floor stands last in the list.
        VictimCase{"player at the floor", {}, {}, {999}}),
    [](const ::testing::TestParamInfo<VictimCase>& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// ---------------------------------------------------------------------------------------------
// The second chance

// A frozen match in which the player's pawn, alone at the floor and last in the list, is the
// first to go; with a rewarded ad ready the offer appears.
struct MatchFlowOffer : ::testing::Test {
    void loseFirstStep(bool rewardedReady) {
        f.start();
        f.freeze();
        f.h.ads->primary_isRewardedReady = rewardedReady;
        f.runUntil(9.0);
        ASSERT_TRUE(f.eliminated().empty());
        f.runUntil(10.0);
        ASSERT_EQ(f.eliminated(), std::vector<int>{999});
        lostAt = f.now();
    }
    std::string offerText() const { return f.h.ui->timerText->text; }
    float offerBar() const { return f.h.ui->progressSecondChance->fillAmount; }

    FlowFixture f;
    double lostAt = 0.0;
};

TEST_F(MatchFlowOffer, WithoutARewardedAdTheResultsComeAtOnce) {
    loseFirstStep(false);
    EXPECT_TRUE(f.resultsShown());
    EXPECT_FALSE(f.offerShown());
    EXPECT_FALSE(f.h.ui->inGamePanel->activeSelf());
    EXPECT_EQ(interstitialRequests(f), 1);
}

TEST_F(MatchFlowOffer, TheOfferRunsFiveSecondsThenTheResultsCome) {
    loseFirstStep(true);
    ASSERT_TRUE(f.offerShown());
    EXPECT_FALSE(f.resultsShown());
    EXPECT_FALSE(f.h.ui->inGamePanel->activeSelf());
    EXPECT_EQ(f.h.game->gameState, GameStates::MAIN_MENU);
    std::vector<std::string> labels = {offerText()};
    f.pawn(3).isMoving = true;
    const Vec3 where = f.pawn(3).gameObject().position();
    // The first second of the offer already counts the frame in which it was shown.
    const int frames = static_cast<int>(5.0 / f.backend.frameTime()) - 1;
    for (int i = 1; i < frames; ++i) {
        f.backend.step();
        ASSERT_FALSE(f.resultsShown()) << "frame " << i;
        if (labels.back() != offerText()) labels.push_back(offerText());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_GT(offerBar(), 0.0f);
    f.backend.step();
    EXPECT_TRUE(f.resultsShown());
    EXPECT_FALSE(f.offerShown());
    EXPECT_EQ(offerText(), "1") << "the label never reads 0";
    EXPECT_EQ(offerBar(), 0.0f);
    EXPECT_EQ(interstitialRequests(f), 1);
    EXPECT_TRUE(f.pawn(3).gameObject().position().same(where)) << "nobody moves during the offer";
}

TEST_F(MatchFlowOffer, DecliningShowsTheResultsAtOnceAndStopsTheCountdown) {
    loseFirstStep(true);
    f.backend.step(8);
    f.h.declineButton->click();
    EXPECT_TRUE(f.resultsShown());
    EXPECT_FALSE(f.offerShown());
    const std::string label = offerText();
    f.backend.runFor(6.0);
    EXPECT_EQ(interstitialRequests(f), 1) << "the stopped countdown must not end the match again";
    EXPECT_EQ(offerText(), label);
    EXPECT_TRUE(f.resultsShown());
}

TEST_F(MatchFlowOffer, AWatchedAdThatIsSkippedLeavesTheOfferHalted) {
    loseFirstStep(true);
    f.backend.step(8);
    f.h.watchButton->click();
    f.h.ads->onPrimaryDidFinish("rewardedVideo", ShowResult::Skipped);
    const std::string label = offerText();
    const float bar = offerBar();
    f.backend.runFor(8.0);
    EXPECT_TRUE(f.offerShown());
    EXPECT_FALSE(f.resultsShown());
    EXPECT_EQ(offerText(), label);
    EXPECT_EQ(offerBar(), bar);
    EXPECT_TRUE(f.pawn(999).isPlayerKilled());
    f.h.declineButton->click();
    EXPECT_TRUE(f.resultsShown());
}

// The player's pawn falls in the step of count 7 or of count 5, watches the ad and gets the
// same step again at its full length; its victims are again the lowest living pawns.
struct ReviveCase {
    const char* name;
    Cells cells;
    double stealAt;  // the player's cells go to bot 1 then (0: never)
    double fallsAt;  // seconds after the start
    Cells afterRevive;
    std::string ticksAfterRevive;
    std::vector<int> victimsAfterRevive;
};
void PrintTo(const ReviveCase& c, std::ostream* os) { *os << c.name; }

class MatchFlowRevive : public ::testing::TestWithParam<ReviveCase> {};

TEST_P(MatchFlowRevive, TheRevivedPlayerGetsTheSameStepAgainFromItsFullLength) {
    const ReviveCase& c = GetParam();
    FlowFixture f;
    f.start();
    f.freeze();
    give(f, c.cells);
    f.h.ads->primary_isRewardedReady = true;
    if (c.stealAt > 0) {
        f.runUntil(c.stealAt);
        f.moveCells(999, 1, 1000);
    }
    f.runUntil(c.fallsAt - 1);
    ASSERT_FALSE(f.pawn(999).isPlayerKilled());
    f.runUntil(c.fallsAt);
    ASSERT_TRUE(f.pawn(999).isPlayerKilled());
    ASSERT_TRUE(f.offerShown());

    f.backend.step(12);
    f.h.watchButton->click();
    EXPECT_TRUE(f.offerShown()) << "the offer stays while the ad plays";
    f.backend.step(40);
    EXPECT_TRUE(f.offerShown());
    EXPECT_FALSE(f.resultsShown()) << "the countdown stopped when the ad was asked for";
    f.h.ads->onPrimaryDidFinish("rewardedVideo", ShowResult::Finished);
    const double revivedAt = f.now();
    EXPECT_FALSE(f.offerShown());
    EXPECT_TRUE(f.h.ui->inGamePanel->activeSelf());
    EXPECT_FALSE(f.pawn(999).isPlayerKilled());
    EXPECT_TRUE(f.pawn(999).gameObject().activeSelf());
    EXPECT_EQ(f.h.game->gameState, GameStates::IN_GAME);

    give(f, c.afterRevive);
    std::vector<int> victims;
    EXPECT_EQ(tickTokens(f, 60, revivedAt, &victims), c.ticksAfterRevive);
    EXPECT_EQ(victims, c.victimsAfterRevive);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MatchFlowRevive,
    ::testing::Values(
        // Everyone at the floor: the player's pawn, last in the list, goes at 10. Revived and
        // given cells, it outlasts the bots; bots 1 to 4 are the lowest, 4 the last of them.
        ReviveCase{"count7", {}, 0, 10, {{999, 200}, {6, 100}, {5, 50}},
                   "- - - - 5 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x win",
                   {4, 3, 2, 1, 5, 6}},
        // Bots 6 and 5 go at 10 and 15; then the player's pawn loses its cells and falls at 20.
        ReviveCase{"count5", {{999, 20}, {1, 40}, {2, 40}, {3, 40}, {4, 40}}, 15.5, 20, {{999, 200}},
                   "4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x | 4 3 2 1 x win", {4, 3, 2, 1}}),
    [](const ::testing::TestParamInfo<ReviveCase>& info) { return std::string(info.param.name); });

TEST(MatchFlowRevive, ASecondLossGoesStraightToTheResults) {
    FlowFixture f;
    f.start();
    f.freeze();
    f.h.ads->primary_isRewardedReady = true;
    f.runUntil(10.0);
    ASSERT_TRUE(f.offerShown());
    f.h.watchButton->click();
    f.h.ads->onPrimaryDidFinish("rewardedVideo", ShowResult::Finished);
    const double revivedAt = f.now();
    f.h.ads->primary_isRewardedReady = true;  // another ad is ready, yet no second offer
    EXPECT_EQ(tickTokens(f, 30, revivedAt), "- - - - 5 4 3 2 1 x loss");
    EXPECT_FALSE(f.offerShown());
    EXPECT_TRUE(f.resultsShown());
    EXPECT_EQ(f.eliminated(), std::vector<int>{999});
}

TEST(MatchFlowRevive, ANewMatchOffersTheSecondChanceAgain) {
    FlowFixture f;
    f.start();
    f.freeze();
    f.h.ads->primary_isRewardedReady = true;
    f.runUntil(10.0);
    ASSERT_TRUE(f.offerShown());
    f.h.declineButton->click();
    f.h.continueButton->click();
    f.start();
    f.freeze();
    f.h.ads->primary_isRewardedReady = true;
    f.runUntil(10.0);
    EXPECT_TRUE(f.offerShown());
    EXPECT_FALSE(f.resultsShown());
}

// ---------------------------------------------------------------------------------------------
// Results and the way back

TEST(MatchFlowResults, TheTableListsAllSevenByPercentageWithWholeNames) {
    FlowFixture f;
    f.h.nameField->text = "Bartholomew Quint";  // longer than a bot's 10 characters
    f.start();
    f.freeze();
    // Own cell plus these: 801, 640, 100, 64, 20, 7 and 1 cells.
    give(f, {{999, 800}, {1, 639}, {2, 99}, {3, 63}, {4, 19}, {5, 6}});
    f.runUntil(31.0);
    ASSERT_EQ(f.eliminated(), (std::vector<int>{2, 3, 4, 5, 6}));
    f.giveCells(6, 1000);  // an eliminated pawn still ranks by what it owns
    f.runUntil(35.0);
    ASSERT_TRUE(f.resultsShown());
    EXPECT_FALSE(f.pawn(999).isPlayerKilled());

    const std::vector<std::pair<int, std::string>> expected = {
        {6, "%15.6"}, {999, "%12.5"}, {1, "%10.0"}, {2, "%1.6"}, {3, "%1.0"}, {4, "%0.3"}, {5, "%0.1"}};
    for (int r = 1; r <= 7; ++r) {
        const auto& [id, score] = expected[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(f.h.ui->nameLabel(r)->text, f.pawn(id).playerName) << "rank " << r;
        EXPECT_EQ(f.h.ui->scoreLabel(r)->text, score) << "rank " << r;
    }
    EXPECT_EQ(f.h.ui->nameLabel(2)->text, "Bartholomew Quint");
    EXPECT_FALSE(f.h.ui->inGamePanel->activeSelf());
    EXPECT_FALSE(f.h.ui->mainMenuPanel->activeSelf());
    EXPECT_EQ(interstitialRequests(f), 1);
}

TEST(MatchFlowResults, ALostMatchWithNothingPaintedListsEveryoneAtTheFloor) {
    FlowFixture f;
    f.start();
    f.freeze();
    f.runUntil(10.0);
    ASSERT_TRUE(f.resultsShown());
    for (int r = 1; r <= 7; ++r) EXPECT_EQ(f.h.ui->scoreLabel(r)->text, "%0.1") << "rank " << r;
    EXPECT_EQ(f.h.ui->nameLabel(7)->text, f.pawn(999).playerName) << "the eliminated player stays last";
}

TEST(MatchFlowResults, ContinueReturnsToTheMenuAndOnlyTheBotsMove) {
    FlowFixture f;
    ConfigManager::REAMINING_KILL_SECONDS = 1;
    f.start();
    f.runUntil(16.0);  // a live match: the bots roam and paint
    ASSERT_TRUE(f.resultsShown());
    const std::vector<int> outAtEnd = f.eliminated();
    std::map<int, Vec3> before;
    for (int id : FlowFixture::ids()) before[id] = f.pawn(id).gameObject().position();
    const PaintCanvas& ground = *f.h.ground;
    const std::uint32_t base = PaintCanvas::pack(ground.baseColor());
    auto painted = [&] {
        int n = 0;
        for (int y = 0; y < ground.height(); ++y)
            for (int x = 0; x < ground.width(); ++x) n += ground.pixel(x, y) != base ? 1 : 0;
        return n;
    };
    ASSERT_GT(painted(), 0);

    f.h.continueButton->click();
    EXPECT_TRUE(f.h.ui->mainMenuPanel->activeSelf());
    EXPECT_FALSE(f.resultsShown());
    EXPECT_EQ(painted(), 0);
    EXPECT_TRUE(f.pawn(999).gameObject().position().same(before[999])) << "the player's pawn is not moved";
    EXPECT_TRUE(f.pawn(999).gameObject().activeSelf());
    for (int id = 1; id <= 6; ++id) {
        const Vec3 p = f.pawn(id).gameObject().position();
        EXPECT_FALSE(p.same(before[id])) << "bot " << id;
        EXPECT_EQ(p.y, 0.5f);
        for (int other = id + 1; other <= 6; ++other)
            EXPECT_GE(Vec3::distance(p, f.pawn(other).gameObject().position()), 3.0f) << id << " and " << other;
        const bool wasOut = std::find(outAtEnd.begin(), outAtEnd.end(), id) != outAtEnd.end();
        EXPECT_EQ(f.pawn(id).gameObject().activeSelf(), !wasOut) << "eliminated bots wait for the next start";
    }

    // The menu leaves everyone where reset put them, and so does the next start.
    std::map<int, Vec3> placed;
    for (int id : FlowFixture::ids()) placed[id] = f.pawn(id).gameObject().position();
    f.backend.runFor(2.0);
    f.start();
    for (int id : FlowFixture::ids()) {
        const PlayerController& p = f.pawn(id);
        EXPECT_TRUE(p.gameObject().position().same(placed[id])) << "pawn " << id;
        EXPECT_TRUE(p.gameObject().activeSelf()) << "pawn " << id;
        EXPECT_FALSE(p.isPlayerKilled());
        EXPECT_EQ(p.score, 0);
    }
    EXPECT_EQ(f.h.colorMap->countOwned(), 0);
    EXPECT_TRUE(f.h.ui->inGamePanel->activeSelf());
    EXPECT_EQ(f.h.game->kalanPlayer, 7);
}

}  // namespace
}  // namespace hl
