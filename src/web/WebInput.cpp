/*
 * Turns the page's mouse, touch and key events into calls on the input router; the returned bool
 * tells the caller whether the event was claimed, which stops the browser's own handling of it.
 * Pointer positions arrive in client pixels and are shifted by the stored canvas origin, so that
 * origin must be current before an event comes in. Keys are tried as steering first, then as sound
 * and menu commands.
 */
#include "web/WebInput.h"

#include <cstring>

namespace hl {

bool WebInput::mouse(const PageMouseEvent& e) {
    using Source = PointerState::Source;
    // With the canvas's left edge at 100, a click at clientX 150 reaches the router as x = 50.
    const float x = static_cast<float>(e.clientX) - left_;
    const float y = static_cast<float>(e.clientY) - top_;
    switch (e.type) {
    case PageMouseEvent::Type::Down:
        if (e.button != 0) return false;
        router_.pointerDown(Source::Mouse, 0, x, y);
        return true;
    case PageMouseEvent::Type::Up:
        if (e.button != 0) return false;
        router_.pointerUp(Source::Mouse, 0, x, y);
        return false;
    case PageMouseEvent::Type::Move:
        router_.pointerMove(Source::Mouse, 0, x, y);
        return false;
    case PageMouseEvent::Type::Leave:
        router_.pointerLeave();
        return false;
    }
    return false;
}

// Touches are always handled, so the page neither scrolls nor zooms nor makes mouse events
// from them.
bool WebInput::touch(const PageTouchEvent& e) {
    using Source = PointerState::Source;
    for (int i = 0; i < e.numTouches; ++i) {
        const PageTouchPoint& t = e.touches[i];
        // The list may also hold fingers that did not change; without this check a second finger's
        // start would press the first one again.
        if (!t.isChanged) continue;
        const float x = static_cast<float>(t.clientX) - left_;
        const float y = static_cast<float>(t.clientY) - top_;
        switch (e.type) {
        case PageTouchEvent::Type::Start: router_.pointerDown(Source::Touch, t.identifier, x, y); break;
        case PageTouchEvent::Type::Move: router_.pointerMove(Source::Touch, t.identifier, x, y); break;
        case PageTouchEvent::Type::End: router_.pointerUp(Source::Touch, t.identifier, x, y); break;
        case PageTouchEvent::Type::Cancel: router_.pointerCancel(Source::Touch, t.identifier, x, y); break;
        }
    }
    return true;
}

bool WebInput::key(const PageKeyEvent& e) {
    struct Entry {
        const char* code;
        PointerState::Key key;
    };
    // Codes name a key's place, not its letter: on an AZERTY keyboard the key marked Z reports
    // KeyW and still steers up.
    static constexpr Entry kKeys[] = {
        {"ArrowRight", PointerState::Key::Right}, {"KeyD", PointerState::Key::Right},
        {"ArrowLeft", PointerState::Key::Left},   {"KeyA", PointerState::Key::Left},
        {"ArrowUp", PointerState::Key::Up},       {"KeyW", PointerState::Key::Up},
        {"ArrowDown", PointerState::Key::Down},   {"KeyS", PointerState::Key::Down},
    };
    // Shift is left out, since many layouts need it to type "+".
    const bool browsers = e.ctrl || e.alt || e.meta;
    for (const Entry& k : kKeys) {
        if (std::strcmp(e.code, k.code) != 0) continue;
        // A key held from before still lets go.
        if (e.down && browsers) return false;
        // Typing a name must not steer the pawn behind the menu (the page's input keeps its keys).
        if (e.down && e.repeat) return !router_.ui().isEditing();
        return router_.steeringKey(k.key, e.down);  // no page scrolling under the game
    }
    // Dropping repeats makes a held M toggle the sound once, not over and over.
    if (!e.down || e.repeat || browsers) return false;
    // Sound keys go by the character typed, so they follow the keyboard's layout, unlike the codes
    // compared below.
    const auto is = [&e](const char* key) { return std::strcmp(e.key, key) == 0; };
    if (is("m") || is("M")) return router_.command(InputRouter::Command::ToggleSound);
    if (is("-")) return router_.command(InputRouter::Command::SoundQuieter);
    if (is("+") || is("=")) return router_.command(InputRouter::Command::SoundLouder);
    const auto at = [&e](const char* code) { return std::strcmp(e.code, code) == 0; };
    if (at("Enter") || at("NumpadEnter") || at("Space")) return router_.command(InputRouter::Command::PressMain);
    if (at("Escape")) return router_.command(InputRouter::Command::PressCancel);
    return false;
}

}  // namespace hl
