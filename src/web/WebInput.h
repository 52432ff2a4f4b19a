#pragma once
// The page's mouse, touch and key events in the front end's terms, handed to the shared
// InputRouter (which press is the UI's, what steers). The events come as the page reports them,
// client pixels from the page's top-left corner; the canvas's own corner is taken off here.
// Plain structs, not the browser API's, so the translation is tested without a browser.
#include <cstdint>

#include "frontend/InputRouter.h"

namespace hl {

struct PageMouseEvent {
    enum class Type { Down, Up, Move, Leave } type = Type::Move;
    int button = 0;  // 0 is the main button
    double clientX = 0, clientY = 0;
};

struct PageTouchPoint {
    long identifier = 0;
    double clientX = 0, clientY = 0;
    bool isChanged = true;
};

struct PageKeyEvent {
    const char* code = "";  // KeyboardEvent.code: where the key sits ("KeyA", "Minus", ...)
    const char* key = "";   // KeyboardEvent.key: what the layout makes of it ("a", "+", ...)
    bool down = true;
    bool repeat = false;
    bool ctrl = false, alt = false, meta = false;
};

struct PageTouchEvent {
    enum class Type { Start, Move, End, Cancel } type = Type::Start;
    const PageTouchPoint* touches = nullptr;
    int numTouches = 0;
};

class WebInput {
public:
    explicit WebInput(InputRouter& router) : router_(router) {}

    // Where the canvas's top-left corner sits in client pixels.
    void setCanvasOrigin(float left, float top) { left_ = left, top_ = top; }
    // Each returns true when the page should not act on the event itself (scroll, zoom, make
    // mouse events from touches, type the key into the page).
    bool mouse(const PageMouseEvent& e);
    bool touch(const PageTouchEvent& e);
    // Steering goes by where the key sits, as the window's; M, minus and plus by the letter
    // the layout puts on it. A key pressed with Ctrl, Alt or Meta is the browser's (its zoom).
    bool key(const PageKeyEvent& e);
    // The page lost focus or was hidden: everything held lets go.
    void releaseAll() { router_.releaseAll(); }

private:
    InputRouter& router_;
    float left_ = 0, top_ = 0;
};

}  // namespace hl
