#include "frontend/FrameClock.h"

namespace hl {

FrameInput FrameClock::next(double now) {
    FrameInput in;
    float step = step_;
    if (!fixed_ && started_) step = static_cast<float>(now - previous_);
    previous_ = now;
    started_ = true;
    in.deltaTime = step;
    in.realDeltaTime = step;
    return in;
}

}  // namespace hl
