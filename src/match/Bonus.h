#pragma once
// One pickup: its kind, its bobbing body, its label and the two spheres of the triple kind.
#include "match/GameStates.h"
#include "platform/Component.h"
#include "platform/CopyMap.h"

namespace hl {

class GameObject;
class TextMesh;

class Bonus : public Behaviour<Bonus> {
public:
    BonusType bonusType = BonusType::SPEED_UP;
    GameObject* bonus3dModel = nullptr;
    TextMesh* bonusDescriptionText = nullptr;
    GameObject* triple_sphere_1 = nullptr;
    GameObject* triple_sphere_2 = nullptr;

    void remapReferences(const CopyMap& map) override;
    // Gives the pickup its kind and look and starts its bobbing. Nothing in it is random.
    void initRandomly(BonusType type);
};

}  // namespace hl
