#pragma once
// A button bound to a handler operation of some component.
#include <functional>
#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

class UIButton : public Behaviour<UIButton> {
public:
    UIButton() = default;
    UIButton(std::string label, std::function<void()> onClick)
        : label(std::move(label)), onClick(std::move(onClick)) {}

    std::string label;
    std::function<void()> onClick;
    Color color{0.2f, 0.2f, 0.25f, 0.9f};
    // The screen's main button, which Enter and Space press.
    bool isMain = false;
    // The screen's way out, which Escape presses.
    bool isCancel = false;

    // The label's size (pixels at a 720-pixel-high window, as UIText's), or this share of the
    // button's height when that is less: one size for every button of a height.
    static constexpr float kLabelSize = 28.0f, kLabelHeightShare = 0.4f;

    // What a press does; backends and tests call it.
    void click() const {
        if (onClick) onClick();
    }
};

}  // namespace hl
