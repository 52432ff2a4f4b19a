#pragma once
// Angles in degrees, as the transforms and the pawns' headings keep them.

namespace hl {

// a mod 360 in [0, 360): a - floor(a / 360) * 360 to the bit, except where that rounds onto
// exactly 360 (a tiny negative a), which is 0.
float wrapDegrees(float a);

}  // namespace hl
