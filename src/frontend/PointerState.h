#pragma once
// Turns the page's mouse, touch and steering-key events into the game's one primary pointer:
// CSS pixels of the canvas, x to the right and y upward from the bottom-left corner.
//
// Sources: the main mouse button, the first finger on the canvas, and the arrow keys / WASD,
// which drive the same path as a drag: a virtual press at the canvas centre, then a position
// offset from it in the keys' direction, released when no steering key is held. The first
// source to go down owns the pointer until it goes up; the others are ignored meanwhile.
// Feed it the events the UI did not take, then call sample() once per frame. Allocates nothing.
#include "platform/Pointer.h"

namespace hl {

class PointerState {
public:
    enum class Source { None, Mouse, Touch, Keys };
    enum class Key { Right, Left, Up, Down };

    // Canvas size in CSS pixels; the y flip and the keys' centre use it.
    void setViewSize(float width, float height);
    // Positions are CSS pixels from the canvas's top-left corner. `id` tells fingers apart.
    void down(Source source, long id, float x, float y);
    void move(Source source, long id, float x, float y);
    void up(Source source, long id, float x, float y);
    void key(Key key, bool down);
    // The pointer for the coming frame: press and release edges since the last sample (both
    // when a press and its release fell into one frame), held state and the last position.
    Pointer sample();
    // Lets go of everything (page hidden, focus lost): the next sample releases.
    void releaseAll();
    bool owns(Source source, long id) const { return source_ == source && id_ == id; }

    static constexpr float kKeyReach = 100.0f;  // CSS pixels from the centre

private:
    void press(Source source, long id, Vec2 at);
    void release();
    void updateKeyPosition();
    Vec2 toGame(float x, float y) const { return {x, height_ - y}; }

    float width_ = 540.0f, height_ = 960.0f;
    Source source_ = Source::None;
    long id_ = 0;
    bool pressedEdge_ = false, releasedEdge_ = false;
    Vec2 position_;
    Vec2 pressAt_;
    bool keys_[4] = {false, false, false, false};
};

}  // namespace hl
