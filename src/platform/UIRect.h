#pragma once
// Where a widget sits: a rectangle given as shares (0 to 1) of its parent's rectangle, or of
// the screen for a root, with y upward. Panels are objects with a UIRect; showing or hiding a
// panel is activating or deactivating its object. A widget may name a second rectangle for a
// screen wider than it is high (a phone turned sideways): the layout takes that one there.
#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

class UIRect : public Behaviour<UIRect> {
public:
    UIRect() = default;
    UIRect(float x, float y, float w, float h, Color background = {0, 0, 0, 0})
        : x(x), y(y), w(w), h(h), background(background) {}

    // Where it sits on a wide screen instead (same shares); returns itself for chaining.
    UIRect& wide(float wx, float wy, float ww, float wh) {
        hasWide = true;
        wideX = wx, wideY = wy, wideW = ww, wideH = wh;
        return *this;
    }

    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
    Color background{0, 0, 0, 0};  // alpha 0 draws nothing
    bool hasWide = false;
    float wideX = 0.0f, wideY = 0.0f, wideW = 1.0f, wideH = 1.0f;
    // A line along the inside of the rectangle's edge; alpha 0 draws none. Width in pixels
    // at a 720-pixel-high window, like font sizes.
    Color border{0, 0, 0, 0};
    float borderWidth = 0.0f;
    // A soft dark copy below and to the right, so the widget stands out from any ground.
    bool shadow = false;
    // Only shows something over the arena (a tag, the warning line): a press on it is not the
    // UI's but the world's below, and steers, however opaque the background.
    bool letsPressesThrough = false;
};

}  // namespace hl
