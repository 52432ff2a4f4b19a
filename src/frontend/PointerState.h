#pragma once
// The game's one primary pointer, fed by whatever a host has: a mouse button, fingers, the
// steering keys or a script. Positions are game pixels, x to the right and y upward from the
// bottom-left corner; a host's event translation flips its own coordinates before calling.
//
// Sources: the first to go down owns the pointer until it goes up; the others are ignored
// meanwhile, so a finger and the mouse never fight over the drag. The arrow keys / WASD drive
// the same path as a drag: a virtual press at the view's centre, then a position offset from
// it in the keys' direction, released when no steering key is held.
//
// sample(), once per frame, gives the frame's Pointer as platform/Pointer.h promises it:
// a press and its release that fall into one frame are both seen, and `held` is true in that
// frame; the press frame reports where the press went down, even when it moved since within
// the frame, because the pawn's joystick anchors there. Allocates nothing.
#include "platform/Pointer.h"

namespace hl {

class PointerState {
public:
    enum class Source { None, Mouse, Touch, Keys, Script };
    enum class Key { Right, Left, Up, Down };

    // View size in game pixels; the keys' centre uses it.
    void setViewSize(float width, float height);
    // `id` tells fingers apart; other sources pass 0.
    void down(Source source, long id, Vec2 at);
    void move(Source source, long id, Vec2 at);
    void up(Source source, long id, Vec2 at);
    void key(Key key, bool down);
    // The pointer for the coming frame; clears the edges.
    Pointer sample();
    // A press still held is seen again in the next sample, where it went down: a match that
    // began under a finger put down on its countdown anchors the joystick there.
    void pressAgain() {
        if (source_ != Source::None) pressedEdge_ = true;
    }
    // Lets go of everything at once (focus lost, page hidden): the next sample releases.
    void releaseAll();

    bool owns(Source source, long id) const { return source_ == source && id_ == id; }
    bool held() const { return source_ != Source::None; }
    bool steeringWithKeys() const { return source_ == Source::Keys; }
    Vec2 position() const { return position_; }

    static constexpr float kKeyReach = 100.0f;  // game pixels from the centre

private:
    void press(Source source, long id, Vec2 at);
    void release();
    void updateKeyPosition();
    Vec2 centre() const { return {width_ * 0.5f, height_ * 0.5f}; }

    float width_ = 540.0f, height_ = 960.0f;
    Source source_ = Source::None;
    long id_ = 0;
    bool pressedEdge_ = false, releasedEdge_ = false;
    Vec2 position_;
    Vec2 pressAt_;
    bool keys_[4] = {false, false, false, false};
};

}  // namespace hl
