#pragma once
// Runs the match: makes the six bots from the player's pawn, starts a match, runs the
// elimination clock, ends the match in a win or a loss, revives the player once, and restores
// the field afterwards. Also the hub through which pawns, pickups and the grid reach each other.
#include <vector>

#include "match/GameStates.h"
#include "match/MatchObserver.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Vec3.h"

namespace hl {

class GameObject;
class PlayerController;
class PaintCanvas;

class GameController : public Behaviour<GameController> {
public:
    static inline GameController* instance = nullptr;
    static constexpr const char* ELIMINATION_ROUTINE = "startGameOverControllerThread";

    GameStates gameState = GameStates::MAIN_MENU;
    PlayerController* myPlayerController = nullptr;  // scene; also the model of the bots
    std::vector<PlayerController*> aiPlayerList;     // bot with id n at index n - 1
    float minX = -9.5f, maxX = 9.5f, minZ = -9.5f, maxZ = 9.5f;
    PaintCanvas* groundCanvas = nullptr;
    int kalanPlayer = 0;  // pawns alive at the start of the current elimination step
    bool isFirstGameover = true;
    // Told about eliminations, pickups and match ends; nullptr in the game itself.
    MatchObserver* observer = nullptr;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void startClicked();
    Vec3 getRandomPositionForPlacement();
    bool checkForAwayness(Vec3 pos) const;
    Vec3 getRandomPositionOnMap();
    Routine startGameOverControllerThread(int currentStepToKill);
    int getCurrentStepTime(int currentStepToKill) const;
    void killPlayer(int currentStepToKill);
    void gameOver(bool isWinner);
    void SecondChance();
    void reset();
    void gainAPoint(int playerId);
    void lostAPoint(int playerId);
    // The paint canvas on an object a brush's ray hit, or nullptr. Nearly every stamp lands on
    // the ground, whose canvas the scene hands over (groundCanvas), so that one is answered
    // without searching the object's components; any other object is searched.
    static PaintCanvas* canvasOn(const GameObject& hit);

private:
    PlayerController* pawnById(int playerId) const;
    // The colours left for the bots, fetched afresh at every set-up into room kept from the
    // first, so that starting a match allocates nothing.
    const std::vector<Color>& botColors();
    std::vector<Color> botColors_;

    // Set at start: the player's pawn and the leaderboard exist. Without them no bots are made
    // and no match starts.
    bool referencesOk = false;
};

}  // namespace hl
