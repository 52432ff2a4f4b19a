#pragma once
// A coloured image on a panel; `fillAmount` (0 to 1) shows that share of it, left to right.
#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

class UIImage : public Behaviour<UIImage> {
public:
    UIImage() = default;
    explicit UIImage(Color color) : color(color) {}

    Color color;
    float fillAmount = 1.0f;
};

}  // namespace hl
