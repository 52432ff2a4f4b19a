#include "frontend/PlayerSwatch.h"

#include "platform/UIImage.h"
#include "screens/SkinManager.h"

namespace hl {

void PlayerSwatch::start() { refresh(); }

// Every frame while the menu shows: the controls change the colour behind our back.
void PlayerSwatch::update() { refresh(); }

void PlayerSwatch::refresh() const {
    if (skins && image && !skins->colorList.empty()) image->color = skins->getMyPlayerColor();
}

}  // namespace hl
