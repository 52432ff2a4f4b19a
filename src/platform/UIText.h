#pragma once
// A text label on a panel.
#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

enum class TextAlign { Left, Center, Right };

class UIText : public Behaviour<UIText> {
public:
    UIText() = default;
    explicit UIText(std::string text, float fontSize = 24.0f, Color color = {1, 1, 1, 1},
                    TextAlign align = TextAlign::Center)
        : text(std::move(text)), fontSize(fontSize), color(color), align(align) {}

    std::string text;
    float fontSize = 24.0f;  // pixels at a 720-pixel-high window; scales with the window
    Color color;
    TextAlign align = TextAlign::Center;
    // Text that must be read whole (a name) shrinks as far as it needs to fit its rectangle
    // instead of being cut.
    bool shrinkToFit = false;
    // When above 0, the size is at most this share of the rectangle's height, the rule button
    // labels follow: a caption sitting among buttons matches theirs in every window shape.
    float heightShare = 0.0f;
};

}  // namespace hl
