#include "frontend/HeadlessBackend.h"

namespace hl {

void HeadlessBackend::pointerDown(Vec2 position) {
    position_ = position;
    held_ = true;
    pressPending_ = true;
}

void HeadlessBackend::pointerMove(Vec2 position) { position_ = position; }

void HeadlessBackend::pointerUp() {
    held_ = false;
    releasePending_ = true;
}

void HeadlessBackend::stepFor(float seconds) {
    FrameInput in;
    in.deltaTime = seconds;
    in.realDeltaTime = seconds;
    in.pointer.pressed = pressPending_;
    in.pointer.released = releasePending_;
    // A tap inside one frame is held in that frame, like the frame of any press.
    in.pointer.held = held_ || pressPending_;
    in.pointer.position = position_;
    pressPending_ = false;
    releasePending_ = false;
    scene_.runFrame(in);
}

void HeadlessBackend::step(int frames) {
    for (int i = 0; i < frames; ++i) stepFor(frameTime_);
}

void HeadlessBackend::runFor(double seconds) {
    // Same relative tolerance as the scene's waits: float frame times sit just below their
    // decimal values, and 1 s of 0.02 s frames is 50 frames, not 51.
    const double end = scene_.time().time + seconds * (1.0 - 1e-6);
    while (scene_.time().time < end) stepFor(frameTime_);
}

}  // namespace hl
