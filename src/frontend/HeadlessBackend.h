#pragma once
// The headless host: a scene run without a window, on a scripted frame time and a scripted
// pointer, so that every run of a script, and every timing in a test, is exact. The real-time
// clock follows the script too. The pointer is the same state machine the window and the page
// feed (PointerState), scripted in game pixels.
#include "frontend/FrameClock.h"
#include "frontend/PointerState.h"
#include "platform/Scene.h"

namespace hl {

class HeadlessBackend {
public:
    explicit HeadlessBackend(Scene& scene, float frameTime = FrameClock::kDefaultStep)
        : scene_(scene), clock_(FrameClock::fixed(frameTime)) {
        const Vec2 size = scene.screenSize();
        pointer_.setViewSize(size.x, size.y);
    }

    void setFrameTime(float seconds) { clock_.setStep(seconds); }
    float frameTime() const { return clock_.step(); }

    // Pointer script: each call shapes the next frame's sample. A press and a release given
    // before the same frame are both seen in that frame, and the press frame reports where the
    // press went down.
    void pointerDown(Vec2 position);
    void pointerMove(Vec2 position);
    void pointerUp();
    Vec2 pointerPosition() const { return pointer_.position(); }
    bool pointerHeld() const { return pointer_.held(); }
    // The steering keys, as a player at a keyboard holds them.
    void key(PointerState::Key key, bool down) { pointer_.key(key, down); }

    // Runs `frames` frames of the current frame time.
    void step(int frames = 1);
    // Runs one frame of the given length.
    void stepFor(float seconds);
    // Runs frames until at least `seconds` of game time have passed since the call.
    void runFor(double seconds);

private:
    Scene& scene_;
    FrameClock clock_;
    PointerState pointer_;
};

}  // namespace hl
