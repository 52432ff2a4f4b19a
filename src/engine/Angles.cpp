#include "platform/Angles.h"

#include <cmath>

namespace hl {

float wrapDegrees(float a) {
    // Already in range (+0 included, -0 not): the formula below gives a itself, without floor.
    if (!std::signbit(a) && a < 360.0f) return a;
    float r = a - std::floor(a / 360.0f) * 360.0f;
    return r >= 360.0f ? 0.0f : r;  // rounding can land exactly on 360
}

}  // namespace hl
