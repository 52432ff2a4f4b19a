#include "frontend/PointerState.h"

namespace hl {

void PointerState::setViewSize(float width, float height) {
    width_ = width;
    height_ = height;
    if (source_ == Source::Keys) updateKeyPosition();
}

void PointerState::press(Source source, long id, Vec2 at) {
    source_ = source;
    id_ = id;
    position_ = pressAt_ = at;
    pressedEdge_ = true;
}

void PointerState::release() {
    if (source_ == Source::None) return;
    source_ = Source::None;
    releasedEdge_ = true;
}

void PointerState::down(Source source, long id, float x, float y) {
    if (source_ != Source::None) return;
    press(source, id, toGame(x, y));
}

void PointerState::move(Source source, long id, float x, float y) {
    if (owns(source, id)) position_ = toGame(x, y);
}

void PointerState::up(Source source, long id, float x, float y) {
    if (!owns(source, id)) return;
    position_ = toGame(x, y);
    release();
}

void PointerState::key(Key key, bool down) {
    keys_[static_cast<int>(key)] = down;
    const bool any = keys_[0] || keys_[1] || keys_[2] || keys_[3];
    if (any && source_ == Source::None) {
        press(Source::Keys, 0, {width_ * 0.5f, height_ * 0.5f});
        // The press lands at the centre; the offset follows in the next frame, so the
        // joystick's anchor is the centre.
        return;
    }
    if (source_ != Source::Keys) return;
    if (!any) {
        position_ = {width_ * 0.5f, height_ * 0.5f};
        release();
        return;
    }
    updateKeyPosition();
}

void PointerState::updateKeyPosition() {
    const float dx = (keys_[0] ? 1.0f : 0.0f) - (keys_[1] ? 1.0f : 0.0f);
    const float dy = (keys_[2] ? 1.0f : 0.0f) - (keys_[3] ? 1.0f : 0.0f);
    position_ = {width_ * 0.5f + dx * kKeyReach, height_ * 0.5f + dy * kKeyReach};
}

Pointer PointerState::sample() {
    Pointer p;
    p.pressed = pressedEdge_;
    p.released = releasedEdge_;
    p.held = source_ != Source::None || (pressedEdge_ && !releasedEdge_);
    // The press frame reports where the finger went down, even when it has moved since within
    // the frame: the pawn's joystick anchors there, and the move steers from the next frame.
    p.position = p.pressed && !p.released ? pressAt_ : position_;
    pressedEdge_ = releasedEdge_ = false;
    // A key press anchors at the centre for one frame, then leans the way the keys point.
    if (source_ == Source::Keys) updateKeyPosition();
    return p;
}

void PointerState::releaseAll() {
    keys_[0] = keys_[1] = keys_[2] = keys_[3] = false;
    release();
}

}  // namespace hl
