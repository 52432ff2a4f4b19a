#pragma once
// How a host turns its clock into each frame's game and real-time steps. One rule for every
// host, so a limit on the step (should one be wanted) goes here and nowhere else.
//
//   wall   the step is the wall time since the previous frame, unclamped (a 3-second frame is
//          a 3-second frame); the first frame, with nothing before it, is 1/60 s.
//   fixed  every frame is the same step whatever the wall clock did: 1/60 s for --fixed-step,
//          or the simulator's own step (1/fps), so a seed and the same inputs replay exactly
//          and a watched match is the simulator's match. The headless host is always fixed.
#include "platform/Scene.h"

namespace hl {

class FrameClock {
public:
    static constexpr float kDefaultStep = 1.0f / 60.0f;

    static FrameClock wall() { return FrameClock(false, kDefaultStep); }
    static FrameClock fixed(float step = kDefaultStep) { return FrameClock(true, step); }

    // The frame's game and real-time steps, given the host's clock now (seconds, any origin).
    FrameInput next(double now);
    bool isFixed() const { return fixed_; }
    float step() const { return step_; }
    void setStep(float seconds) { step_ = seconds; }

private:
    FrameClock(bool fixed, float step) : fixed_(fixed), step_(step) {}
    bool fixed_;
    float step_;
    double previous_ = 0.0;
    bool started_ = false;
};

}  // namespace hl
