#pragma once
// Runs a scene without a window: a scripted frame time and a scripted pointer, so that every
// run of a script, and every timing in a test, is exact. The real-time clock follows the
// script too.
#include "platform/Scene.h"

namespace hl {

class HeadlessBackend {
public:
    explicit HeadlessBackend(Scene& scene, float frameTime = 1.0f / 60.0f) : scene_(scene), frameTime_(frameTime) {}

    void setFrameTime(float seconds) { frameTime_ = seconds; }
    float frameTime() const { return frameTime_; }

    // Pointer script: each call shapes the next frame's sample. A press and a release given
    // before the same frame are both seen in that frame.
    void pointerDown(Vec2 position);
    void pointerMove(Vec2 position);
    void pointerUp();
    Vec2 pointerPosition() const { return position_; }
    bool pointerHeld() const { return held_; }

    // Runs `frames` frames of the current frame time.
    void step(int frames = 1);
    // Runs one frame of the given length.
    void stepFor(float seconds);
    // Runs frames until at least `seconds` of game time have passed since the call.
    void runFor(double seconds);

private:
    Scene& scene_;
    float frameTime_;
    Vec2 position_;
    bool held_ = false;
    bool pressPending_ = false;
    bool releasePending_ = false;
};

}  // namespace hl
