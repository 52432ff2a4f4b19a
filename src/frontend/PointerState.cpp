/*
 * Folds the events between two frames into one Pointer. source_ and id_ name the owner, and
 * press() and release() set edge flags that sample() reports once and then clears, so a second
 * sample in the same frame would miss them.
 */
#include "frontend/PointerState.h"

namespace hl {

void PointerState::setViewSize(float width, float height) {
    width_ = width > 0.0f ? width : 1.0f;
    height_ = height > 0.0f ? height : 1.0f;
    // While a key press is still unsampled, position_ stays at the centre.
    if (source_ == Source::Keys && !pressedEdge_) updateKeyPosition();
}

void PointerState::press(Source source, long id, Vec2 at) {
    source_ = source;
    id_ = id;
    position_ = pressAt_ = at;
    pressedEdge_ = true;
}

void PointerState::release() {
    // With nothing held there is no release edge, so releaseAll() on an idle pointer reports
    // nothing.
    if (source_ == Source::None) return;
    source_ = Source::None;
    releasedEdge_ = true;
}

void PointerState::down(Source source, long id, Vec2 at) {
    if (source_ != Source::None) return;
    press(source, id, at);
}

void PointerState::move(Source source, long id, Vec2 at) {
    if (owns(source, id)) position_ = at;
}

void PointerState::up(Source source, long id, Vec2 at) {
    if (!owns(source, id)) return;
    position_ = at;
    release();
}

void PointerState::key(Key key, bool down) {
    keys_[static_cast<int>(key)] = down;
    const bool any = keys_[0] || keys_[1] || keys_[2] || keys_[3];
    // A key pressed while another source owns the pointer is only recorded; it takes over at the
    // next key event after that source lets go.
    if (any && source_ == Source::None) {
        // The press lands at the centre; the offset follows from the next frame, so the
        // joystick's anchor is the centre.
        press(Source::Keys, 0, centre());
        return;
    }
    if (source_ != Source::Keys) return;
    if (!any) {
        position_ = centre();
        release();
        return;
    }
    updateKeyPosition();
}

void PointerState::updateKeyPosition() {
    // Opposite keys cancel out. In a 540 by 960 view, Right and Up give (270 + 100, 480 + 100) =
    // (370, 580), so a diagonal reaches farther than kKeyReach.
    const float dx = (keys_[0] ? 1.0f : 0.0f) - (keys_[1] ? 1.0f : 0.0f);
    const float dy = (keys_[2] ? 1.0f : 0.0f) - (keys_[3] ? 1.0f : 0.0f);
    position_ = centre() + Vec2{dx, dy} * kKeyReach;
}

Pointer PointerState::sample() {
    Pointer p;
    p.pressed = pressedEdge_;
    p.released = releasedEdge_;
    p.held = source_ != Source::None || pressedEdge_;
    p.position = p.pressed ? pressAt_ : position_;
    pressedEdge_ = releasedEdge_ = false;
    // Keys held through the press frame now lean the way they point.
    if (source_ == Source::Keys) updateKeyPosition();
    return p;
}

void PointerState::releaseAll() {
    keys_[0] = keys_[1] = keys_[2] = keys_[3] = false;
    release();
}

}  // namespace hl
