#pragma once
// A one-line text field. `onEndEdit` runs when the player finishes editing (Enter or focus lost).
#include <functional>
#include <string>

#include "platform/Component.h"

namespace hl {

class UIInputField : public Behaviour<UIInputField> {
public:
    std::string text;
    std::size_t maxLength = 24;  // in UTF-8 code points; the field refuses more
    std::string placeholder;
    std::function<void()> onEndEdit;
};

}  // namespace hl
