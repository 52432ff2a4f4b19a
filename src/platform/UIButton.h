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

    // What a press does; backends and tests call it.
    void click() const {
        if (onClick) onClick();
    }
};

}  // namespace hl
