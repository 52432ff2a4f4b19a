#pragma once
// The menu's colour swatch: shows the colour the player has chosen, following every press of
// the previous and next controls.
#include "platform/Component.h"
#include "platform/CopyMap.h"

namespace hl {

class SkinManager;
class UIImage;

class PlayerSwatch : public Behaviour<PlayerSwatch> {
public:
    SkinManager* skins = nullptr;  // scene
    UIImage* image = nullptr;      // scene; the swatch drawn in the player's colour

    void start() override;
    void update() override;
    void remapReferences(const CopyMap& map) override { map.remap(image); }

private:
    void refresh() const;
};

}  // namespace hl
