#include "frontend/PlayerSwatch.h"

#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/Palette.h"
#include "screens/SkinManager.h"

namespace hl {

void PlayerSwatch::start() { refresh(); }

// Every frame while the menu shows: the controls change the colour behind our back.
void PlayerSwatch::update() { refresh(); }

void PlayerSwatch::refresh() const {
    if (!skins || !image || skins->colorList.empty()) return;
    image->color = skins->getMyPlayerColor();
    if (caption) caption->color = inkOn(image->color);  // white was 1.4:1 on the yellows
}

}  // namespace hl
