#pragma once
// One pawn, the player's or a bot's. In a match its frame runs, in this order: effect timers,
// steering and movement, the bounds clamp, the pickup check, the paint step. Outside a match
// the player's pawn spins on the spot and bots stand.
#include <string>

#include "platform/Brush.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/CopyMap.h"
#include "platform/Vec3.h"

namespace hl {

class ChildBrusher;

class PlayerController : public Behaviour<PlayerController> {
public:
    Brush brush;
    bool isMyPlayer = false;
    Color playerColor;
    Vec3 previousPos;  // pointer position at its last press; x and y used
    float TurnRate = 650.0f;
    float ForwardAngle = 0.0f;   // displayed heading in [0, 360)
    float TargetForward = 0.0f;  // heading of `direction` in [-180, 180]
    Vec3 direction{1.0f, 0.0f, 0.0f};
    float playerSpeed = 3.0f;
    bool isMoving = false;
    std::string playerName;
    Vec3 targetPos;  // a bot's target; (0, 0, 0) means none
    bool isKilled = false;
    int score = 0;
    int playerId = -1;
    float bonus_speed_timer = 0.0f;
    float bonus_scale_timer = 0.0f;
    float bonus_triple_timer = 0.0f;
    ChildBrusher* c1 = nullptr;
    ChildBrusher* c2 = nullptr;
    // Set by the pickup check, read by the paint step of the same frame.
    bool pickedUpThisFrame = false;

    void remapReferences(const CopyMap& map) override;
    // Checks what every frame needs (GameController and ColorMap instances); without them the
    // pawn stays where it is and does nothing.
    void start() override;
    void update() override;

    // Score members.
    void setPlayerId(int id) { playerId = id; }
    void addScore() { ++score; }
    void loseScore() { --score; }
    // Share of the grid in percent, never below 0.1.
    float getCompletePercentage() const;
    // Ranking comparison: sorting ascending by it puts the highest percentage first.
    int CompareTo(const PlayerController& other) const;

    // Set-up and state changes, called by the match flow, the screens and the colour choice.
    void initAIBeforeGame(Color c);
    void startGameClicked();
    void skinUpdated();
    // Paints the body, brush and side brushes in `c` (a bot's colour; name and state stay).
    void recolour(Color c);
    void gameOver() { resetToBase(); }
    void kill();
    void live();
    bool isPlayerKilled() const { return isKilled; }
    Color getPlayerColor() const { return playerColor; }
    void updateCamera();
    // Turns the displayed heading one frame's worth toward `dir`.
    void SetRotation(Vec3 dir);

private:
    void resetToBase();
    void setBodyColor(Color c);
    void runEffectTimers(float dt);
    void steerByPointer(float dt);
    void steerToTarget(float dt);
    void clampToBounds();
    void checkForPickup();
    void paint();

    bool referencesOk = false;  // set at start
};

}  // namespace hl
