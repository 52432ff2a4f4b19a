#include "frontend/HeadlessBackend.h"

namespace hl {

void HeadlessBackend::pointerDown(Vec2 position) {
    // A script may press again without letting go; that is a new press where it says.
    if (pointer_.held()) pointer_.releaseAll();
    pointer_.down(PointerState::Source::Script, 0, position);
}

void HeadlessBackend::pointerMove(Vec2 position) { pointer_.move(PointerState::Source::Script, 0, position); }

void HeadlessBackend::pointerUp() { pointer_.up(PointerState::Source::Script, 0, pointer_.position()); }

void HeadlessBackend::stepFor(float seconds) {
    FrameInput in;
    in.deltaTime = seconds;
    in.realDeltaTime = seconds;
    const Vec2 size = scene_.screenSize();
    pointer_.setViewSize(size.x, size.y);
    in.pointer = pointer_.sample();
    scene_.runFrame(in);
}

void HeadlessBackend::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        FrameInput in = clock_.next(0.0);
        stepFor(in.deltaTime);
    }
}

void HeadlessBackend::runFor(double seconds) {
    // Same relative tolerance as the scene's waits: float frame times sit just below their
    // decimal values, and 1 s of 0.02 s frames is 50 frames, not 51.
    const double end = scene_.time().time + seconds * (1.0 - 1e-6);
    while (scene_.time().time < end) stepFor(clock_.step());
}

}  // namespace hl
