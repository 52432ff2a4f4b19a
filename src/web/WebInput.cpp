#include "web/WebInput.h"

#include <cstring>

namespace hl {

bool WebInput::mouse(const PageMouseEvent& e) {
    using Source = PointerState::Source;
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

bool WebInput::key(const char* code, bool down, bool repeat) {
    struct Entry {
        const char* code;
        PointerState::Key key;
    };
    static constexpr Entry kKeys[] = {
        {"ArrowRight", PointerState::Key::Right}, {"KeyD", PointerState::Key::Right},
        {"ArrowLeft", PointerState::Key::Left},   {"KeyA", PointerState::Key::Left},
        {"ArrowUp", PointerState::Key::Up},       {"KeyW", PointerState::Key::Up},
        {"ArrowDown", PointerState::Key::Down},   {"KeyS", PointerState::Key::Down},
    };
    for (const Entry& k : kKeys) {
        if (std::strcmp(code, k.code) != 0) continue;
        // Typing a name must not steer the pawn behind the menu (the page's input keeps its keys).
        if (down && repeat) return !router_.ui().isEditing();
        return router_.steeringKey(k.key, down);  // no page scrolling under the game
    }
    if (!down || repeat) return false;
    if (std::strcmp(code, "KeyM") == 0) return router_.command(InputRouter::Command::ToggleSound);
    if (std::strcmp(code, "Minus") == 0 || std::strcmp(code, "NumpadSubtract") == 0)
        return router_.command(InputRouter::Command::SoundQuieter);
    if (std::strcmp(code, "Equal") == 0 || std::strcmp(code, "NumpadAdd") == 0)
        return router_.command(InputRouter::Command::SoundLouder);
    if (std::strcmp(code, "Enter") == 0 || std::strcmp(code, "NumpadEnter") == 0 || std::strcmp(code, "Space") == 0)
        return router_.command(InputRouter::Command::PressMain);
    if (std::strcmp(code, "Escape") == 0) return router_.command(InputRouter::Command::PressCancel);
    return false;
}

}  // namespace hl
