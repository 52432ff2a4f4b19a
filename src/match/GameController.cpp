/*
 * Runs the match: it creates the bots, starts and resets play, counts down to each elimination and
 * decides between a second chance and the final result. start() copies the player's pawn into
 * bots; startClicked() then clears the grid, starts the pawns and launches the elimination
 * routine. That routine removes one pawn per step until the player falls or stands alone, and ends
 * in gameOver(). kalanPlayer carries the current step across a loss, so SecondChance() can resume
 * there. Score changes come in from ColorMap by pawn id.
 */
#include "match/GameController.h"

#include <algorithm>
#include <string>

#include "match/ColorMap.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "screens/LeaderBoardManager.h"
#include "screens/SkinManager.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"

namespace hl {

namespace {
constexpr int kBotCount = 6;
constexpr int kPlayerId = 999;
constexpr float kPawnHeight = 0.5f;
constexpr float kAwayDistance = 3.0f;
constexpr int kPlacementDraws = 500;
constexpr Color kFallbackColor{1, 1, 1, 1};

// With four colours, index 4 wraps round to colour 0; an empty list gives white.
Color colorFor(const std::vector<Color>& colors, std::size_t index) {
    // The scene must author at least seven colours; with fewer, bots share them.
    return colors.empty() ? kFallbackColor : colors[index % colors.size()];
}
}  // namespace

void GameController::awake() { instance = this; }

void GameController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void GameController::start() {
    gameState = GameStates::MAIN_MENU;
    // startClicked() does nothing unless this check passed, and later code uses myPlayerController
    // without testing it.
    referencesOk = requireReferences("GameController", {{myPlayerController, "myPlayerController"},
                                                        {LeaderBoardManager::instance, "LeaderBoardManager.instance"}});
    if (!referencesOk) return;
    const std::vector<Color>& colors = botColors();
    for (int id = 1; id <= kBotCount; ++id) {
        GameObject& copy = scene().instantiate(myPlayerController->gameObject());
        copy.setName("Bot " + std::to_string(id));
        auto* bot = copy.getComponent<PlayerController>();
        // Not yet listed, so it keeps away only from the bots made before it.
        copy.setPosition(getRandomPositionForPlacement());
        bot->initAIBeforeGame(colorFor(colors, static_cast<std::size_t>(id - 1)));
        bot->setPlayerId(id);
        // Appended in id order, so bot id sits at index id - 1; pawnById() depends on that.
        aiPlayerList.push_back(bot);
    }
    // The player is set up after the copying, so the bots are not copied from a pawn already
    // marked isMyPlayer.
    PlayerController& me = *myPlayerController;
    me.setPlayerId(kPlayerId);
    me.isMyPlayer = true;
    me.skinUpdated();
    me.gameObject().setPosition(getRandomPositionForPlacement());
    me.updateCamera();
    if (LeaderBoardManager::instance) LeaderBoardManager::instance->init();
}

void GameController::startClicked() {
    if (!referencesOk) return;
    // Allows one second-chance offer per match; gameOver() clears it when the offer is made.
    isFirstGameover = true;
    LeaderBoardManager* board = LeaderBoardManager::instance;
    if (board) board->resetAll();
    if (ColorMap* map = ColorMap::instance) map->reset();
    const std::vector<Color>& colors = botColors();
    for (std::size_t i = 0; i < aiPlayerList.size(); ++i) {
        aiPlayerList[i]->initAIBeforeGame(colorFor(colors, i));
        aiPlayerList[i]->startGameClicked();
    }
    myPlayerController->startGameClicked();
    gameState = GameStates::IN_GAME;
    // A countdown left from an earlier start must go first, or two would eliminate pawns side by
    // side.
    stopRoutines(ELIMINATION_ROUTINE);
    // Bots plus the player: six bots give step 7, the one getCurrentStepTime() treats as the
    // first.
    startRoutine(ELIMINATION_ROUTINE, startGameOverControllerThread(static_cast<int>(aiPlayerList.size()) + 1));
    if (board) {
        board->resetAll();
        board->arrangeList();
    }
    if (observer) observer->matchStarted();
}

Vec3 GameController::getRandomPositionOnMap() {
    Random& rng = random();
    const float x = rng.range(minX, maxX);
    const float z = rng.range(minZ, maxZ);
    return {x, kPawnHeight, z};
}

// Only listed bots count, not the player, and a distance of exactly 3 is accepted.
bool GameController::checkForAwayness(Vec3 pos) const {
    for (const PlayerController* bot : aiPlayerList)
        if (Vec3::distance(bot->gameObject().position(), pos) < kAwayDistance) return false;
    return true;
}

// Bots, the player and pickups are all placed through here. The number of draws depends on where
// the bots stand, so an added or dropped call shifts the later random values of a seeded match.
Vec3 GameController::getRandomPositionForPlacement() {
    getRandomPositionOnMap();  // the first draw is discarded, as it always has been
    Vec3 candidate;
    for (int i = 0; i < kPlacementDraws; ++i) {
        candidate = getRandomPositionOnMap();
        if (checkForAwayness(candidate)) return candidate;
    }
    return candidate;  // crowded ground: the 500th candidate, wherever it stands
}

int GameController::getCurrentStepTime(int currentStepToKill) const {
    const int seconds =
        currentStepToKill == 7 ? ConfigManager::FIRST_ONE_KILL_SECONDS : ConfigManager::REAMINING_KILL_SECONDS;
    // The tunables are plain integers anyone may set; the clock counts down from within this
    // range only, so its ticks can neither overflow nor outlast a player.
    return std::clamp(seconds, ConfigManager::KILL_SECONDS_MIN, ConfigManager::KILL_SECONDS_MAX);
}

// Ticks once a second. With a step time of 10, ticks one to four (9 to 6 left) only arrange the
// board, ticks five to nine (5 to 1 left) also warn the observer, and the tenth eliminates a pawn
// and loads the next step's time.
Routine GameController::startGameOverControllerThread(int currentStepToKill) {
    kalanPlayer = currentStepToKill;
    int currentStepTimer = getCurrentStepTime(currentStepToKill);
    co_await WaitForSeconds{1.0f};
    for (;;) {
        currentStepTimer -= 1;
        LeaderBoardManager* board = LeaderBoardManager::instance;
        // The warning threshold is fixed at 5 whatever the tuned step times.
        if (currentStepTimer > 5)
            board->arrangeList();
        else
            board->updateToKillTimer(currentStepToKill, currentStepTimer);
        if (observer && currentStepTimer > 0 && currentStepTimer <= 5)
            if (const PlayerController* endangered = board->lowestLiving())
                observer->eliminationWarning(*endangered, currentStepTimer);
        if (currentStepTimer <= 0) {
            killPlayer(currentStepToKill);
            // Tested before the count drops: if the player falls at step 5, kalanPlayer stays 5
            // and a second chance replays step 5 with its full time.
            if (myPlayerController->isPlayerKilled()) {
                gameOver(false);
                co_return;
            }
            currentStepToKill -= 1;
            kalanPlayer = currentStepToKill;
            currentStepTimer = getCurrentStepTime(currentStepToKill);
            // One pawn left means the player has won, since the player's own elimination has
            // already returned above.
            if (currentStepToKill == 1) {
                gameOver(true);
                co_return;
            }
        }
        co_await WaitForSeconds{1.0f};
    }
}

// The step number doubles as the board index: with five pawns living, the one at index 5 goes. The
// observer hears of it after kill(), so it sees the pawn already eliminated.
void GameController::killPlayer(int currentStepToKill) {
    LeaderBoardManager& board = *LeaderBoardManager::instance;
    board.resetAll();
    PlayerController* victim = board.getPcAtIndex(currentStepToKill);
    if (!victim) return;  // the count always matches the living; kept safe all the same
    victim->kill();
    if (observer) observer->pawnEliminated(*victim);
}

void GameController::gameOver(bool isWinner) {
    gameState = GameStates::MAIN_MENU;
    stopRoutines(ELIMINATION_ROUTINE);
    UIController* ui = UIController::instance;
    // Only a first loss with a rewarded ad ready leads to the offer. The match is then not settled
    // yet: ui->gameOver() is left out, and a later loss in the same match goes straight to it.
    if (isFirstGameover && !isWinner && AdvertisementManager::instance &&
        AdvertisementManager::instance->canShowRewarded()) {
        if (ui && ui->inGamePanel) ui->inGamePanel->setActive(false);
        if (ui) ui->ShowSecondChancePanel();
        isFirstGameover = false;
        if (observer) observer->secondChanceOffered();
    } else if (ui) {
        ui->gameOver(isWinner);
    }
}

// Resumes the match without resetting the grid, the scores or the bots. gameOver() had stopped the
// countdown and left the state at MAIN_MENU, so both are restored here.
void GameController::SecondChance() {
    UIController* ui = UIController::instance;
    if (ui && ui->secondPanel) ui->secondPanel->setActive(false);
    if (ui && ui->inGamePanel) ui->inGamePanel->setActive(true);
    startRoutine(ELIMINATION_ROUTINE, startGameOverControllerThread(kalanPlayer));
    gameState = GameStates::IN_GAME;
    myPlayerController->live();
    if (observer) observer->secondChanceTaken();
}

// Clears the painted ground and moves the bots. The ownership grid is not touched here;
// startClicked() frees it when the next match begins.
void GameController::reset() {
    myPlayerController->gameObject().setActive(true);
    if (groundCanvas) groundCanvas->clear();
    const std::vector<Color>& colors = botColors();
    for (std::size_t i = 0; i < aiPlayerList.size(); ++i) {
        // Tested against every bot's current place, this one's old place included.
        aiPlayerList[i]->gameObject().setPosition(getRandomPositionForPlacement());
        aiPlayerList[i]->initAIBeforeGame(colorFor(colors, i));
    }
}

// Refills one shared member on every call, so the returned reference shows the newest colours, not
// a snapshot. Without a SkinManager the list is empty and colorFor() falls back to white.
const std::vector<Color>& GameController::botColors() {
    if (SkinManager::instance)
        SkinManager::instance->getAIColorList(botColors_);
    else
        botColors_.clear();
    return botColors_;
}

// Id 999 is the player and 1 to 6 are the bots. Other ids give null, and the two score methods
// below then do nothing.
PlayerController* GameController::pawnById(int playerId) const {
    if (playerId == kPlayerId) return myPlayerController;
    if (playerId < 1 || playerId > static_cast<int>(aiPlayerList.size())) return nullptr;
    return aiPlayerList[static_cast<std::size_t>(playerId - 1)];
}

void GameController::gainAPoint(int playerId) {
    if (PlayerController* p = pawnById(playerId)) p->addScore();
}

void GameController::lostAPoint(int playerId) {
    if (PlayerController* p = pawnById(playerId)) p->loseScore();
}

// The ground is compared by address first, which spares the component lookup for the most common
// hit.
PaintCanvas* GameController::canvasOn(const GameObject& hit) {
    PaintCanvas* ground = instance ? instance->groundCanvas : nullptr;
    if (ground && &ground->gameObject() == &hit) return ground;
    return hit.getComponent<PaintCanvas>();
}

}  // namespace hl
