/*
 * Drives one pawn through a match, whether the pointer steers it or it picks its own targets. Each
 * frame in a match turns input or a target into a direction, moves the pawn, keeps it on the
 * field, collects a nearby pickup and then stamps paint, both on the canvas under it and in the
 * shared ColorMap grid. Pickups act through timers that later frames run down, and through a
 * one-frame flag that enlarges the stamp. The set-up methods return pawn and brush to base values
 * between matches, and the ranking methods turn score into a share of the grid.
 */
#include "match/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ChildBrusher.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "platform/Angles.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/Pointer.h"
#include "platform/Random.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "screens/NameManager.h"
#include "screens/SkinManager.h"

namespace hl {

namespace {
constexpr Vec3 kBaseScale{0.2f, 1.0f, 0.3f};
constexpr Vec3 kScaleUpScale{0.2f, 2.0f, 0.5f};
constexpr float kBaseSpeed = 3.0f;
constexpr float kSpeedUpSpeed = 4.5f;
constexpr float kBaseBrush = 0.01f;
constexpr float kScaleUpBrush = 0.02f;
constexpr float kSplashBrush = 0.1f;
constexpr Vec3 kCameraOffset{0.0f, 4.5f, -4.7f};

void setShown(ChildBrusher* side, bool shown) {
    if (side) side->gameObject().setActive(shown);
}
}  // namespace

// Without this a copied pawn would keep pointing at the side brushes of the pawn it was copied
// from, and would show, hide and colour those instead of its own.
void PlayerController::remapReferences(const CopyMap& map) {
    map.remap(c1);
    map.remap(c2);
}

// With 6400 cells, 64 points give 1 percent. Scores of 6 or less fall under the 0.1 floor, so such
// pawns compare as equal in CompareTo.
float PlayerController::getCompletePercentage() const {
    const int cells = ColorMap::instance ? ColorMap::instance->mapDimension * ColorMap::instance->mapDimension : 6400;
    const float p = static_cast<float>(score) / static_cast<float>(cells) * 100.0f;
    return std::max(p, 0.1f);
}

int PlayerController::CompareTo(const PlayerController& other) const {
    const float theirs = other.getCompletePercentage();
    const float mine = getCompletePercentage();
    if (theirs < mine) return -1;
    if (theirs > mine) return 1;
    return 0;
}

// Timers go to 0, not below, so the next match frame still runs each expiry branch once, which
// sets the base values again.
void PlayerController::resetToBase() {
    brush.scale = kBaseBrush;
    gameObject().setLocalScale(kBaseScale);
    playerSpeed = kBaseSpeed;
    setShown(c1, false);
    setShown(c2, false);
    bonus_speed_timer = 0.0f;
    bonus_scale_timer = 0.0f;
}

void PlayerController::setBodyColor(Color c) {
    if (auto* body = gameObject().getComponent<Renderer>()) body->color = c;
}

void PlayerController::initAIBeforeGame(Color c) {
    playerName = NameManager::instance ? NameManager::instance->getRandomName(false) : std::string();
    resetToBase();
    recolour(c);
}

void PlayerController::recolour(Color c) {
    playerColor = c;
    brush.color = playerColor;
    setBodyColor(playerColor);
    if (c1) c1->updateBrushColor();
    if (c2) c2->updateBrushColor();
}

void PlayerController::startGameClicked() {
    score = 0;
    isKilled = false;
    isMoving = true;
    if (isMyPlayer) {
        skinUpdated();
        if (NameManager::instance) playerName = NameManager::instance->getPlayerName();
    } else {
        // The zero target makes steerToTarget choose a new one in the first match frame.
        targetPos = {};
    }
    resetToBase();
    // Must follow skinUpdated, which may change playerColor but leaves this pawn's own brush
    // alone.
    brush.color = playerColor;
    gameObject().setActive(true);
    setShown(c1, false);
    setShown(c2, false);
}

void PlayerController::skinUpdated() {
    if (SkinManager::instance) playerColor = SkinManager::instance->getMyPlayerColor();
    setBodyColor(playerColor);
    if (c1) c1->skinUpdated();
    if (c2) c2->skinUpdated();
}

void PlayerController::kill() {
    isKilled = true;
    gameObject().setActive(false);
}

// Undoes kill and nothing more: score, position, target and timers stay as they were.
void PlayerController::live() {
    isKilled = false;
    gameObject().setActive(true);
}

void PlayerController::updateCamera() {
    if (GameObject* camera = scene().mainCamera()) camera->setPosition(gameObject().position() + kCameraOffset);
}

// Heading 0 faces +z and 90 faces +x. The turn takes the shorter way round: from 350 to 10, diff
// is -340, r becomes 20, and at 0.02 s a frame the step is capped at 13, giving 363, wrapped to 3.
void PlayerController::SetRotation(Vec3 dir) {
    TargetForward = std::atan2(dir.x, dir.z) * 57.29578f;
    if (ForwardAngle != wrapDegrees(TargetForward)) {
        const float diff = TargetForward - ForwardAngle;
        const float r = std::clamp(diff - std::floor(diff / 360.0f) * 360.0f, 0.0f, 360.0f);
        const float delta = r > 180.0f ? r - 360.0f : r;
        const float step = std::min(std::fabs(delta), TurnRate * time().deltaTime);
        const float sign = delta < 0.0f ? -1.0f : 1.0f;
        ForwardAngle = wrapDegrees(ForwardAngle + step * sign);
    }
    // The object's y angle is kept 90 degrees ahead of the heading, so ForwardAngle cannot be read
    // straight from the transform.
    gameObject().setEulerAngles({0.0f, ForwardAngle + 90.0f, 0.0f});
}

// The later steps use both instances without a null check and rely on this answer. BonusManager is
// not required here, so its users test it themselves.
void PlayerController::start() {
    referencesOk = requireReferences("PlayerController", {{GameController::instance, "GameController.instance"},
                                                          {ColorMap::instance, "ColorMap.instance"}});
}

void PlayerController::update() {
    if (isKilled || !referencesOk) return;
    GameController* game = GameController::instance;
    const float dt = time().deltaTime;
    // Returning here also freezes the effect timers while no match is running.
    if (game->gameState == GameStates::MAIN_MENU) {
        if (isMyPlayer) {
            const Vec3 e = gameObject().localEulerAngles();
            gameObject().setLocalEulerAngles({0.0f, e.y + 90.0f * dt, 0.0f});
        }
        return;
    }
    runEffectTimers(dt);
    if (isMyPlayer)
        steerByPointer(dt);
    else
        steerToTarget(dt);
    // Comes before the pickup check and the paint step because both read the position. The pickup
    // check in turn precedes painting, which uses the flag and scale timer it sets.
    clampToBounds();
    checkForPickup();
    paint();
}

// A negative timer means the effect is idle. The frame that takes it below zero restores the base
// state, once.
void PlayerController::runEffectTimers(float dt) {
    if (bonus_speed_timer >= 0.0f) {
        playerSpeed = kSpeedUpSpeed;
        bonus_speed_timer -= dt;
        if (bonus_speed_timer < 0.0f) playerSpeed = kBaseSpeed;
    }
    if (bonus_scale_timer >= 0.0f) {
        bonus_scale_timer -= dt;
        if (bonus_scale_timer < 0.0f) {
            gameObject().setLocalScale(kBaseScale);
            brush.scale = kBaseBrush;
        }
    }
    if (bonus_triple_timer >= 0.0f) {
        bonus_triple_timer -= dt;
        if (bonus_triple_timer < 0.0f) {
            setShown(c1, false);
            setShown(c2, false);
        }
    }
}

void PlayerController::steerByPointer(float dt) {
    const Pointer& p = pointer();
    // The pointer is a joystick anchored where it went down: any drag drives at full speed.
    if (p.pressed) previousPos = {p.position.x, p.position.y, 0.0f};
    if (p.held) {
        isMoving = true;
        const Vec2 d{p.position.x - previousPos.x, p.position.y - previousPos.y};
        const Vec2 v = Vec2{0.2f * d.x, 0.2f * d.y}.normalized();
        // Screen up becomes world +z. A drag of (30, 40) scales to (6, 8) and normalises to (0.6,
        // 0.8), so drag length does not affect speed.
        direction = {v.x, 0.0f, v.y};
    }
    // Only movement stops: direction is kept, so the pawn goes on turning toward it while
    // standing.
    if (p.released) isMoving = false;
    SetRotation(direction);
    if (isMoving) {
        GameObject& o = gameObject();
        // Moves along direction, not the displayed heading, so the path changes at once while the
        // body is still turning.
        o.setPosition(o.position() + Vec3{direction.x, 0.0f, direction.z} * playerSpeed * dt);
        updateCamera();
    }
}

void PlayerController::steerToTarget(float dt) {
    GameObject& o = gameObject();
    const Vec3 pos = o.position();
    // A step longer than the 0.1 of arrival (a slow frame, a speed pickup) could hop across the
    // target frame after frame and never come within it: a target one step away is reached.
    const float reach = std::max(0.1f, playerSpeed * dt);
    if (targetPos == Vec3{} || Vec3::distance(pos, targetPos) <= reach) {
        const int r = random().range(1, 11);
        // Without pickups (never the case after start-up) the nearest one is where we stand.
        const Vec3 nearest = BonusManager::instance ? BonusManager::instance->getNearestBonusPosition(pos) : pos;
        const float dist = Vec3::distance(pos, nearest);
        // A low draw sends the bot to the nearest pickup at any distance; one closer than 3 units
        // is taken whatever the draw.
        if (r <= 3 || dist < 3.0f)
            targetPos = nearest;
        else
            targetPos = GameController::instance->getRandomPositionOnMap();
    }
    direction = (targetPos - pos).normalized();
    SetRotation(direction);
    if (isMoving) o.setPosition(pos + Vec3{direction.x, 0.0f, direction.z} * playerSpeed * dt);
}

void PlayerController::clampToBounds() {
    const GameController& g = *GameController::instance;
    GameObject& o = gameObject();
    Vec3 p = o.position();
    if (p.x < g.minX) p.x = g.minX;
    if (p.x > g.maxX) p.x = g.maxX;
    if (p.z < g.minZ) p.z = g.minZ;
    if (p.z > g.maxZ) p.z = g.maxZ;
    o.setPosition(p);
}

void PlayerController::checkForPickup() {
    pickedUpThisFrame = false;
    BonusManager* manager = BonusManager::instance;
    if (!manager) return;
    Bonus* b = manager->isCloseToABonus(gameObject().position());
    if (!b) return;
    // Read before the manager is handed the pickup, so the observer is told the collected kind
    // whatever the manager does with it.
    const BonusType kind = b->bonusType;
    switch (kind) {
        case BonusType::TRIPLE_UP:
            setShown(c1, true);
            setShown(c2, true);
            // Assigned, not added: a second pickup of the same kind restarts the effect's time.
            bonus_triple_timer = static_cast<float>(random().range(5, 8));
            break;
        case BonusType::SCALE_UP:
            gameObject().setLocalScale(kScaleUpScale);
            brush.scale = kScaleUpBrush;
            bonus_scale_timer = static_cast<float>(random().range(5, 8));
            break;
        case BonusType::SPEED_UP:
            bonus_speed_timer = static_cast<float>(random().range(5, 8));
            break;
    }
    manager->aBonusCollected(b);
    pickedUpThisFrame = true;
    if (GameController::instance->observer) GameController::instance->observer->pickupCollected(*this, kind);
}

void PlayerController::paint() {
    const Vec3 pos = gameObject().position();
    const std::optional<RayHit> hit = scene().raycastDown(pos);
    if (!hit) return;
    PaintCanvas* canvas = GameController::canvasOn(*hit->object);
    if (!canvas) return;
    // Chosen afresh each frame, with the splash taking precedence over scale-up, so a splash lasts
    // for a single stamp.
    brush.scale = pickedUpThisFrame ? kSplashBrush : (bonus_scale_timer > 0.0f ? kScaleUpBrush : kBaseBrush);
    // The grid changes only after the canvas reports success, so a stamp that fails claims no
    // cells.
    if (!canvas->paint(brush, *hit)) return;
    ColorMap& map = *ColorMap::instance;
    const int x = map.getCellIndex(pos.x);
    const int y = map.getCellIndex(pos.z);
    map.setPoint(x, y, playerId);
    if (!pickedUpThisFrame) return;
    // The splash block: 11 columns, and rows 5 below to 4 above, in index space.
    for (int i = x - 5; i <= x + 5; ++i)
        for (int j = y - 5; j <= y + 4; ++j) map.setPoint(i, j, playerId);
}

}  // namespace hl
