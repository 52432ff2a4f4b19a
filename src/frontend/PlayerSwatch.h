#pragma once
// The menu's colour swatch: shows the colour the player has chosen, following every press of
// the previous and next controls, with its caption in an ink that reads on it.
#include "platform/Component.h"
#include "platform/CopyMap.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"

namespace hl {

class SkinManager;

class PlayerSwatch : public Behaviour<PlayerSwatch> {
public:
    SkinManager* skins = nullptr;  // scene
    UIImage* image = nullptr;      // scene; the swatch drawn in the player's colour
    UIText* caption = nullptr;     // scene, optional: the word on the swatch

    void start() override;
    void update() override;
    void remapReferences(const CopyMap& map) override {
        map.remap(image);
        map.remap(caption);
    }

private:
    void refresh() const;
};

}  // namespace hl
