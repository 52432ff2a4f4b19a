#pragma once
// The clocks of one frame. Read them through Component::time(); they change only between frames.
#include <cstdint>

namespace hl {

struct Time {
    // Duration of the last frame in seconds of game time. Never clamped: a 3 s frame is 3 s.
    float deltaTime = 0.0f;
    // Game time since the scene began, summed from the frames' delta times. Kept in double
    // so that waits of whole seconds end in the frame a person would expect.
    double time = 0.0;
    // Seconds since the application started, on the wall clock (headless: the script).
    float realtimeSinceStartup = 0.0f;
    // Frames run so far; 0 before the first frame.
    std::int64_t frameCount = 0;
};

}  // namespace hl
