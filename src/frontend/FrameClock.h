#pragma once
// How a host turns its clock into each frame's game and real-time steps. One rule for every
// host, so the limit on the step lives here and nowhere else.
//
//   wall   the step is the wall time since the previous frame, but never more than kMaxStep:
//          a page that was hidden, a window dragged or a machine that stalled gets one capped
//          step, not the whole gap in one frame (a pawn would cross the arena in it). The first
//          frame, and the first after restart(), is 1/60 s.
//   fixed  every frame is the same step whatever the wall clock did: 1/60 s for --fixed-step,
//          or the simulator's own step (1/fps), so a seed and the same inputs replay exactly
//          and a watched match is the simulator's match. The headless host is always fixed.
#include "platform/Scene.h"

namespace hl {

class FrameClock {
public:
    static constexpr float kDefaultStep = 1.0f / 60.0f;
    // Frames slower than this play in slow motion: a quarter second is more than any hitch a
    // player steers through, and keeps a busy machine drawing 4 frames a second in real time
    // (software GL in the browser tests runs at 10 to 25).
    static constexpr float kMaxStep = 0.25f;

    static FrameClock wall() { return FrameClock(false, kDefaultStep); }
    static FrameClock fixed(float step = kDefaultStep) { return FrameClock(true, step); }

    // The frame's game and real-time steps, given the host's clock now (seconds, any origin).
    FrameInput next(double now);
    // The next frame starts afresh (1/60 s), as the first does: after a gap that was no play
    // (the picture lost, the game paused).
    void restart() { started_ = false; }
    bool isFixed() const { return fixed_; }
    float step() const { return step_; }
    void setStep(float seconds) { step_ = seconds; }
    // The largest step next() has handed out since the clock was made.
    float largestStep() const { return largest_; }

private:
    FrameClock(bool fixed, float step) : fixed_(fixed), step_(step) {}
    bool fixed_;
    float step_;
    double previous_ = 0.0;
    bool started_ = false;
    float largest_ = 0.0f;
};

}  // namespace hl
