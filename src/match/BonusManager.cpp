#include "match/BonusManager.h"

#include <algorithm>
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
    GameObject& copy = scene().instantiate(*bonusTemplate);
    if (GameController::instance) copy.setPosition(GameController::instance->getRandomPositionForPlacement());
    auto* bonus = copy.getComponent<Bonus>();
    copy.setActive(true);
    if (!bonus) return;
    bonus->initRandomly(type);
    bonusList.push_back(bonus);
}

Bonus* BonusManager::isCloseToABonus(Vec3 pos) const {
    for (Bonus* b : bonusList)
        if (Vec3::distance(b->gameObject().position(), pos) <= REACH) return b;
    return nullptr;
}

void BonusManager::aBonusCollected(Bonus* b) {
    const auto it = std::find(bonusList.begin(), bonusList.end(), b);
    if (it == bonusList.end()) return;  // not one of ours: nothing to replace
    bonusList.erase(it);
    const BonusType kind = b->bonusType;
    // Accepted: the replacement is a fresh copy of the template, so a frame with a collection
    // allocates (a few objects and components); it happens a few times a match, never in an
    // ordinary frame.
    scene().destroy(b->gameObject());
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
