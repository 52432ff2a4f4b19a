#pragma once
// Turns the window's mouse, touch and steering-key events into the game's one primary pointer:
// window pixels (SDL's logical points, as its mouse events give them), x to the right and y
// upward from the bottom-left corner.
//
// Sources: the left mouse button, the first finger on a touch screen, and the arrow keys /
// WASD, which drive the same path as a drag: a virtual press at the window's centre, then a
// position offset from it in the keys' direction, and a release when no steering key is held.
// The first source to go down owns the pointer until it goes up; the others are ignored
// meanwhile, so a finger and the mouse never fight over the drag.
//
// Feed it the events the UI did not consume, then call sample() once per frame. Needs no
// display and allocates nothing.
#include <SDL.h>

#include "platform/Pointer.h"

namespace hl {

class SdlInput {
public:
    // Window size in points; the touch conversion and the keys' centre use it.
    void setWindowSize(int width, int height);
    // Returns true when the event was a pointer or steering event (and was used).
    bool handleEvent(const SDL_Event& event);
    // True while an arrow key or WASD is down (steering), so text editing can ignore them.
    bool steeringWithKeys() const { return source_ == Source::Keys; }
    // The pointer for the coming frame: press and release edges since the last sample (both
    // when a press and its release fell into one frame), held state and the last position.
    Pointer sample();
    // Lets go of everything at once (focus lost, window hidden): the next sample releases.
    void releaseAll();

    // How far the keys move the virtual pointer from the centre, in points.
    static constexpr float kKeyReach = 100.0f;

private:
    enum class Source { None, Mouse, Touch, Keys };
    void press(Source source, Vec2 at);
    void release();
    void updateKeyPosition();
    Vec2 toGame(float x, float y) const;  // SDL point (y down) to game pixels (y up)

    int width_ = 540;
    int height_ = 960;
    Source source_ = Source::None;
    SDL_FingerID finger_ = 0;
    bool pressedEdge_ = false;
    bool releasedEdge_ = false;
    Vec2 position_;
    // Steering keys held: right, left, up, down.
    bool keyRight_ = false, keyLeft_ = false, keyUp_ = false, keyDown_ = false;
};

}  // namespace hl
