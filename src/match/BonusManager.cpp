#include "match/BonusManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "match/Bonus.h"
#include "match/GameController.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace hl {

void BonusManager::awake() {
    instance = this;
    bonusList.reserve(8);
}

void BonusManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void BonusManager::start() {
    for (int i = 1; i <= 6; ++i) {
        const BonusType kind = i <= 2 ? BonusType::SCALE_UP : (i <= 4 ? BonusType::SPEED_UP : BonusType::TRIPLE_UP);
        generateABonus(kind);
    }
}

void BonusManager::generateABonus(BonusType type) {
    if (!bonusTemplate) return;
    arm(scene().instantiate(*bonusTemplate), type);
}

void BonusManager::arm(GameObject& copy, BonusType type) {
    if (GameController::instance) copy.setPosition(GameController::instance->getRandomPositionForPlacement());
    auto* bonus = copy.getComponent<Bonus>();
    copy.setActive(true);
    if (!bonus) return;
    bonus->initRandomly(type);
    bonusList.push_back(bonus);
}

Bonus* BonusManager::isCloseToABonus(Vec3 pos) const {
    for (Bonus* b : bonusList) {
        const Vec3 d = b->gameObject().position() - pos;
        // Every pawn asks of every pickup every frame, and nearly all are far. The distance is
        // never below any one coordinate's size (the rounded root of a rounded square gives the
        // number back), so this skips the root without changing a single answer.
        if (std::fabs(d.x) > REACH || std::fabs(d.y) > REACH || std::fabs(d.z) > REACH) continue;
        if (d.magnitude() <= REACH) return b;
    }
    return nullptr;
}

void BonusManager::aBonusCollected(Bonus* b) {
    const auto it = std::find(bonusList.begin(), bonusList.end(), b);
    if (it == bonusList.end()) return;  // not one of ours: nothing to replace
    bonusList.erase(it);
    const BonusType kind = b->bonusType;
    GameObject& taken = b->gameObject();
    // The replacement draws its place exactly as a fresh copy would, so reusing the taken
    // pickup changes nothing in the match.
    if (bonusTemplate && scene().rearm(*bonusTemplate, taken)) {
        arm(taken, kind);
        return;
    }
    scene().destroy(taken);
    generateABonus(kind);
}

Vec3 BonusManager::getNearestBonusPosition(Vec3 pos) const {
    float best = std::numeric_limits<float>::max();
    const Bonus* nearest = nullptr;
    for (const Bonus* b : bonusList) {
        const float d = Vec3::distance(b->gameObject().position(), pos);
        if (d < best) {
            best = d;
            nearest = b;
        }
    }
    return nearest ? nearest->gameObject().position() : pos;
}

}  // namespace hl
