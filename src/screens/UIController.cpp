/*
 * Moves the game from screen to screen by switching panels on and off, and passes the matching
 * calls to GameController. startClicked() runs a three-second countdown before the match begins. A
 * second-chance offer lasts five seconds and ends in gameOver() if it runs out or is declined.
 * gameOver() fills in and shows the results, and continueClicked() leads from there back to the
 * menu and resets the match. Both countdowns are named routines, so other methods can stop them by
 * name.
 */
#include "screens/UIController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/Browser.h"
#include "platform/GameObject.h"
#include "platform/TextMesh.h"
#include "platform/ServiceSettings.h"
#include "platform/Time.h"
#include "platform/UIImage.h"
#include "platform/Scene.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/NumberFormat.h"
#include "services/AdvertisementManager.h"

namespace hl {

namespace {
void show(GameObject* panel, bool shown) {
    if (panel) panel->setActive(shown);
}
void setText(UIText* label, std::string text) {
    if (label) label->text = std::move(text);
}
// Rounds up, so 2.1 s left reads "3" and a count reaches "0" only when the time is up.
std::string ceilText(float seconds) { return std::to_string(static_cast<long long>(std::ceil(seconds))); }
}  // namespace

void UIController::awake() { instance = this; }

void UIController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UIController::start() { show(mainMenuPanel, true); }

UIText* UIController::nameLabel(int rank) const {
    UIText* const labels[] = {timeoutPanel_1_name, timeoutPanel_2_name, timeoutPanel_3_name, timeoutPanel_4_name,
                              timeoutPanel_5_name, timeoutPanel_6_name, timeoutPanel_7_name};
    // Ranks count from 1 and the array from 0, so rank 7 reads labels[6]. Any other rank gives
    // null, which setText() skips.
    return rank >= 1 && rank <= 7 ? labels[rank - 1] : nullptr;
}

UIText* UIController::scoreLabel(int rank) const {
    UIText* const labels[] = {timeoutPanel_1_score, timeoutPanel_2_score, timeoutPanel_3_score, timeoutPanel_4_score,
                              timeoutPanel_5_score, timeoutPanel_6_score, timeoutPanel_7_score};
    return rank >= 1 && rank <= 7 ? labels[rank - 1] : nullptr;
}

void UIController::startClicked() {
    show(mainMenuPanel, false);
    show(inGamePanel, false);
    show(timeoutPanel, false);
    show(beforeStartPanel, true);
    // A second press restarts the countdown; without this, two routines would run and each would
    // start the match.
    stopRoutines(COUNTDOWN_ROUTINE);
    startRoutine(COUNTDOWN_ROUTINE, gameStartTimer());
}

Routine UIController::gameStartTimer() {
    float remainingTime = 3.0f;
    setText(beforeStartRemainingTimeText, ceilText(remainingTime));
    for (;;) {
        remainingTime -= time().deltaTime;
        setText(beforeStartRemainingTimeText, ceilText(remainingTime));
        if (remainingTime <= 0.0f) {
            // A long last frame can leave the time at -1.5, which ceilText() turns into "-1", so
            // the final text is written outright.
            setText(beforeStartRemainingTimeText, "0");
            show(beforeStartPanel, false);
            show(inGamePanel, true);
            if (GameController::instance) GameController::instance->startClicked();
            co_return;
        }
        co_await WaitForEndOfFrame{};
    }
}

void UIController::gameOver(bool isWinner) {
    show(secondPanel, false);
    show(mainMenuPanel, false);
    show(inGamePanel, false);
    show(beforeStartPanel, false);
    timeout();
    // Passing true keeps the ad subject to the gap between ads, so a match that ends soon after
    // the last ad shows none.
    if (AdvertisementManager::instance) AdvertisementManager::instance->showInterstitial(true);
    if (GameController::instance && GameController::instance->observer)
        GameController::instance->observer->matchEnded(isWinner);
}

void UIController::timeout() {
    if (LeaderBoardManager* board = LeaderBoardManager::instance) {
        // Sorts the board's own list in place, so whatever reads allPlayerList afterwards sees
        // this order too.
        LeaderBoardManager::sortByRank(board->allPlayerList);
        const auto& ranked = board->allPlayerList;
        // There are seven rows at most; with five pawns, rows 6 and 7 are left untouched.
        for (int r = 1; r <= 7 && r <= static_cast<int>(ranked.size()); ++r) {
            const PlayerController& pawn = *ranked[static_cast<std::size_t>(r - 1)];
            setText(nameLabel(r), pawn.playerName);
            std::string score = "%";
            score += formatOneDecimal(pawn.getCompletePercentage(), scene().services().decimalSeparator);
            setText(scoreLabel(r), std::move(score));
            // The marks are optional and may be fewer than the rows. Each one is set on or off, so
            // a mark from an earlier match does not stay on when the player's rank changes.
            if (static_cast<std::size_t>(r - 1) < timeoutPanelPlayerMarks.size())
                show(timeoutPanelPlayerMarks[static_cast<std::size_t>(r - 1)], pawn.isMyPlayer);
        }
    }
    show(timeoutPanel, true);
    if (GameController::instance && GameController::instance->myPlayerController)
        GameController::instance->myPlayerController->gameOver();
}

void UIController::continueClicked() {
    show(timeoutPanel, false);
    show(mainMenuPanel, true);
    if (GameController::instance) GameController::instance->reset();
}

void UIController::ShowSecondChancePanel() {
    show(secondPanel, true);
    startRoutine(OFFER_ROUTINE, SecondChanceTimer());
}

Routine UIController::SecondChanceTimer() {
    float timer = 5.0f;
    for (;;) {
        timer -= time().deltaTime;
        // The bar follows the share of time left: 2.5 s gives 0.5. The clamp matters on the last
        // frame, when the timer can fall below zero.
        if (progressSecondChance) progressSecondChance->fillAmount = std::clamp(timer / 5.0f, 0.0f, 1.0f);
        if (timer <= 0.0f) {
            // An offer left unanswered counts as a loss; gameOver() also hides the offer's panel.
            gameOver(false);
            co_return;
        }
        if (timerText) timerText->text = ceilText(timer);
        co_await WaitForNextFrame{};
    }
}

// Differs from continueClicked() by more than its capital: this one turns the offer down and ends
// the match as lost, while the other leaves the results screen.
void UIController::ContinueClicked() { StopSecondChance(); }

void UIController::StopSecondChance() {
    // Stopped first, or the routine would reach zero later and call gameOver() a second time.
    stopRoutines(OFFER_ROUTINE);
    gameOver(false);
}

void UIController::JustStopSecondChance() { stopRoutines(OFFER_ROUTINE); }

void UIController::SecondClicked() {
    UIController* self = this;
    // Does not run here. AdvertisementManager holds it until a network reports the rewarded ad as
    // completed, and only then is SecondChance() called.
    auto reward = [self] {
        self->JustStopSecondChance();
        if (GameController::instance) GameController::instance->SecondChance();
    };
    if (AdvertisementManager::instance) AdvertisementManager::instance->showRewarded(reward);
    stopRoutines(OFFER_ROUTINE);
}

void UIController::showPolicy() {
    const SceneServices& services = scene().services();
    if (services.browser && services.settings) services.browser->openAddress(services.settings->privacyPolicyAddress);
}

}  // namespace hl
