#pragma once
// Owns the six live pickups, two of each kind: spawns them at start-up, answers which one a
// pawn can reach and where the nearest stands, and replaces each collected one at once.
#include <vector>

#include "match/GameStates.h"
#include "platform/Component.h"
#include "platform/CopyMap.h"
#include "platform/Vec3.h"

namespace hl {

class Bonus;
class GameObject;

class BonusManager : public Behaviour<BonusManager> {
public:
    static inline BonusManager* instance = nullptr;
    static constexpr float REACH = 0.5f;

    GameObject* bonusTemplate = nullptr;  // carries a Bonus; may be inactive in the scene
    std::vector<Bonus*> bonusList;        // creation order; a replacement goes to the end

    void awake() override;
    void start() override;
    void onDestroy() override;

    void generateABonus(BonusType type);
    // The first listed pickup within REACH (inclusive) of pos, or nullptr.
    Bonus* isCloseToABonus(Vec3 pos) const;
    // Takes b off the list and lists a pickup of the same kind elsewhere, at the end. The new
    // one is b's own objects put back as the template made them (see Scene::rearm), so that a
    // collection allocates nothing; it is b destroyed and a fresh copy if b no longer has the
    // template's shape.
    void aBonusCollected(Bonus* b);
    // Where the nearest pickup stands; of equal distances the earlier listed wins. With no
    // pickups at all (never after start-up) the answer is pos itself.
    Vec3 getNearestBonusPosition(Vec3 pos) const;

private:
    // Places a copy of the template, activates it and lists it with its kind.
    void arm(GameObject& copy, BonusType type);
};

}  // namespace hl
