#pragma once
// How many pixels the 3D world and its paint are drawn at on a screen of many pixels per point:
// the UI's text is always drawn at the screen's full resolution, the world at no more than
// kMaxWorldRatio pixels per point. A phone at ratio 3 (1170 × 2532) would otherwise light and
// multisample nine pixels per point of arena; at 1.5 it shades a quarter of them, and the
// arena, multisampled, still reads smooth once stretched.
#include <algorithm>
#include <cmath>

namespace hl {

struct DrawScale {
    static constexpr float kMaxWorldRatio = 1.5f;

    // The share (0 to 1] of the screen's pixels per side the world is drawn at.
    static float worldScale(float pixelRatio) {
        return pixelRatio > kMaxWorldRatio ? kMaxWorldRatio / pixelRatio : 1.0f;
    }
    // The world's framebuffer size for a screen framebuffer of `pixels` along one side.
    static int worldPixels(int pixels, float pixelRatio) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * worldScale(pixelRatio))));
    }
};

}  // namespace hl
