/*
 * Turns successive clock readings into frame steps; in wall mode a 2 s gap gives 0.25 and a
 * backward clock 0.
 */
#include "frontend/FrameClock.h"

#include <algorithm>

namespace hl {

FrameInput FrameClock::next(double now) {
    FrameInput in;
    float step = step_;
    if (!fixed_ && started_) step = std::clamp(static_cast<float>(now - previous_), 0.0f, kMaxStep);
    previous_ = now;
    started_ = true;
    largest_ = std::max(largest_, step);
    in.deltaTime = step;
    in.realDeltaTime = step;
    return in;
}

}  // namespace hl
