#pragma once
// A side brush: a child of its pawn that paints and claims the cell under itself whenever its
// object is active, whatever the game state. The triple pickup shows it.
#include "platform/Brush.h"
#include "platform/Component.h"
#include "platform/CopyMap.h"

namespace hl {

class PlayerController;

class ChildBrusher : public Behaviour<ChildBrusher> {
public:
    Brush brush;  // its scale comes from the scene and is never changed by code
    PlayerController* p = nullptr;

    void remapReferences(const CopyMap& map) override { map.remap(p); }
    void update() override;

    void skinUpdated();
    void updateBrushColor() { skinUpdated(); }
};

}  // namespace hl
