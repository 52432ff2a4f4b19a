#pragma once
// Text drawn in the world at its object's position, facing the camera.
#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

class TextMesh : public Behaviour<TextMesh> {
public:
    TextMesh() = default;
    explicit TextMesh(std::string text, Color color = {1, 1, 1, 1}, float size = 0.3f)
        : text(std::move(text)), color(color), size(size) {}

    std::string text;
    Color color;
    float size = 0.3f;  // letter height in world units
};

}  // namespace hl
