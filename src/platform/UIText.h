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
    // A line that would shrink below kTwoLinesBelow of its size on one line goes on two,
    // broken at the space nearest its middle, each in half the rectangle's height, when that
    // draws it larger (the warning line with a long name, upright).
    bool twoLines = false;
    static constexpr float kTwoLinesBelow = 0.75f;
    // When above 0, the size is at most this share of the rectangle's height, the rule button
    // labels follow: a caption sitting among buttons matches theirs in every window shape.
    float heightShare = 0.0f;
};

}  // namespace hl
