#pragma once
// Colour as four floats from 0 to 1.

namespace hl {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace hl
