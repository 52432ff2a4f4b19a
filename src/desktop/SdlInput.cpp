#include "desktop/SdlInput.h"

namespace hl {

void SdlInput::setWindowSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    if (source_ == Source::Keys) updateKeyPosition();
}

Vec2 SdlInput::toGame(float x, float y) const { return {x, static_cast<float>(height_) - y}; }

void SdlInput::press(Source source, Vec2 at) {
    source_ = source;
    position_ = at;
    pressedEdge_ = true;
}

void SdlInput::release() {
    source_ = Source::None;
    releasedEdge_ = true;
}

void SdlInput::releaseAll() {
    keyRight_ = keyLeft_ = keyUp_ = keyDown_ = false;
    if (source_ != Source::None) release();
}

void SdlInput::updateKeyPosition() {
    const float dx = (keyRight_ ? 1.0f : 0.0f) - (keyLeft_ ? 1.0f : 0.0f);
    const float dy = (keyUp_ ? 1.0f : 0.0f) - (keyDown_ ? 1.0f : 0.0f);
    const Vec2 centre{static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f};
    // The press frame must sit on the centre itself: the pawn anchors its drag where the
    // pointer went down, so the offset has to come after the press.
    position_ = pressedEdge_ ? centre : centre + Vec2{dx, dy} * kKeyReach;
}

bool SdlInput::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL reports touches a second time as mouse events; the finger path handles those.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        if (source_ == Source::None) press(Source::Mouse, toGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        if (source_ == Source::Mouse) {
            position_ = toGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            release();
        }
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        if (source_ == Source::Mouse) position_ = toGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        return source_ == Source::Mouse;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger coordinates are shares of the window, 0 to 1, y downward.
        const Vec2 at = toGame(e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_));
        if (e.type == SDL_FINGERDOWN) {
            if (source_ != Source::None) return false;
            finger_ = e.tfinger.fingerId;
            press(Source::Touch, at);
            return true;
        }
        if (source_ != Source::Touch || e.tfinger.fingerId != finger_) return false;
        position_ = at;
        if (e.type == SDL_FINGERUP) release();
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: keyRight_ = down; break;
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: keyLeft_ = down; break;
        case SDL_SCANCODE_UP: case SDL_SCANCODE_W: keyUp_ = down; break;
        case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: keyDown_ = down; break;
        default: return false;
        }
        const bool any = keyRight_ || keyLeft_ || keyUp_ || keyDown_;
        if (source_ == Source::None && any) {
            press(Source::Keys, {});
            updateKeyPosition();
        } else if (source_ == Source::Keys) {
            if (any) updateKeyPosition();
            else release();
        }
        return true;
    }
    default:
        return false;
    }
}

Pointer SdlInput::sample() {
    Pointer p;
    p.pressed = pressedEdge_;
    p.released = releasedEdge_;
    p.held = source_ != Source::None || pressedEdge_;
    p.position = position_;
    pressedEdge_ = releasedEdge_ = false;
    // Keys held through the press frame now pull the pointer off the centre.
    if (source_ == Source::Keys) updateKeyPosition();
    return p;
}

}  // namespace hl
