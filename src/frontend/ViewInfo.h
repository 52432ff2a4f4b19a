#pragma once
// What the window knows about the current frame's view, handed to everything that draws or
// hit-tests: sizes, the pixel ratio and the camera's projection.
#include <array>

namespace hl {

struct ViewInfo {
    int windowWidth = 540;    // window size in SDL's logical points (mouse coordinates)
    int windowHeight = 960;
    int drawableWidth = 540;  // framebuffer size in pixels (larger on high-DPI screens)
    int drawableHeight = 960;
    // Column-major projection × view of the main camera: world to clip space.
    std::array<float, 16> viewProjection{};

    float pixelRatio() const {
        return windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
    }
};

}  // namespace hl
