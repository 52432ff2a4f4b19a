/*
 * Turns a pickup into one of the three kinds: it sets the body's colour, the label and the extra
 * spheres, then starts the bobbing. BonusManager calls it on fresh and reused objects alike, after
 * placing them.
 */
#include "match/Bonus.h"

#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/TextMesh.h"

namespace hl {

namespace {
struct KindLook {
    Color color;
    const char* label;
};

KindLook lookOf(BonusType type) {
    switch (type) {
        case BonusType::SPEED_UP: return {{1, 0, 0, 1}, "Speed Up"};
        case BonusType::SCALE_UP: return {{0, 1, 0, 1}, "Scale Up"};
        case BonusType::TRIPLE_UP: return {{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, "Triple Up"};
    }
    // Reached only by a value outside the enumerators: white, with no label.
    return {{1, 1, 1, 1}, ""};
}
}  // namespace

void Bonus::remapReferences(const CopyMap& map) {
    map.remap(bonus3dModel);
    map.remap(bonusDescriptionText);
    map.remap(triple_sphere_1);
    map.remap(triple_sphere_2);
}

void Bonus::initRandomly(BonusType type) {
    bonusType = type;
    // Both spheres are hidden first, whatever state the object arrives in, so that only the triple
    // kind ends up showing them.
    if (triple_sphere_1) triple_sphere_1->setActive(false);
    if (triple_sphere_2) triple_sphere_2->setActive(false);
    const KindLook look = lookOf(type);
    if (bonus3dModel)
        if (auto* body = bonus3dModel->getComponent<Renderer>()) body->color = look.color;
    if (bonusDescriptionText) bonusDescriptionText->text = look.label;
    if (type == BonusType::TRIPLE_UP) {
        if (triple_sphere_1) triple_sphere_1->setActive(true);
        if (triple_sphere_2) triple_sphere_2->setActive(true);
    }
    if (bonus3dModel) scene().tweens().moveYLoop(*bonus3dModel, 0.75f, 1.0f);
}

}  // namespace hl
