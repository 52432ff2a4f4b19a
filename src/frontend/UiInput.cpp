#include "frontend/UiInput.h"

#include <algorithm>

#include "frontend/Utf8Edit.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"

namespace hl {

namespace {

void toFramebuffer(const ViewInfo& view, float windowX, float windowY, float& x, float& y) {
    const float sx = view.windowWidth > 0 ? static_cast<float>(view.drawableWidth) / static_cast<float>(view.windowWidth) : 1.0f;
    const float sy =
        view.windowHeight > 0 ? static_cast<float>(view.drawableHeight) / static_cast<float>(view.windowHeight) : 1.0f;
    x = windowX * sx;
    y = (static_cast<float>(view.windowHeight) - windowY) * sy;
}

}  // namespace

bool UiInput::handleEvent(const SDL_Event& e, const ViewInfo& view) {
    float x = 0, y = 0;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return touchActive_ && touchCaptured_;
            toFramebuffer(view, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), pointerX_, pointerY_);
            pointerKnown_ = true;
            return captured_;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            toFramebuffer(view, static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
            if (e.button.which == SDL_TOUCH_MOUSEID)
                return touch(e.type == SDL_MOUSEBUTTONDOWN, true, 0, x, y, view);
            pointerX_ = x, pointerY_ = y, pointerKnown_ = true;
            return e.type == SDL_MOUSEBUTTONDOWN ? press(x, y, view) : release(x, y, view);
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            x = e.tfinger.x * static_cast<float>(view.drawableWidth);
            y = (1.0f - e.tfinger.y) * static_cast<float>(view.drawableHeight);
            return touch(e.type == SDL_FINGERDOWN, false, e.tfinger.fingerId, x, y, view);
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointerKnown_ = false;  // no hover tint left behind
            return false;
        case SDL_FINGERMOTION:
            return touchActive_ && touchCaptured_ && e.tfinger.fingerId == finger_;
        case SDL_TEXTINPUT:
            if (!isEditing()) return false;
            composition_.clear();
            Utf8Edit::appendWithLimit(focusedField_->text, e.text.text, focusedField_->maxLength);
            return true;
        case SDL_TEXTEDITING:
            if (!isEditing()) return false;
            composition_ = Utf8Edit::sanitize(e.edit.text);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!isEditing() || e.key.keysym.sym == SDLK_F11) return false;
            if (e.type == SDL_KEYDOWN) return editKey(e.key);
            return true;
        default:
            return false;
    }
}

// SDL reports the first finger twice, as a finger and as a copied mouse, in an order that
// depends on its version and hints (and the copy may be switched off). Whichever comes first
// acts; its twin gets the same answer, so neither reaches the game when the UI took the touch.
bool UiInput::touch(bool down, bool mouseCopy, SDL_FingerID finger, float x, float y, const ViewInfo& view) {
    if (down) {
        if (!mouseCopy && fingerKnown_ && finger != finger_) return false;  // a second finger is the game's
        if (!mouseCopy) finger_ = finger, fingerKnown_ = true;
        if (touchActive_) return touchCaptured_;  // the twin of the press that acted
        touchActive_ = true;
        twinPending_ = false;
        touchCaptured_ = press(x, y, view);
        return touchCaptured_;
    }
    if (!mouseCopy && (!fingerKnown_ || finger != finger_)) return false;
    if (!mouseCopy) fingerKnown_ = false;
    if (!touchActive_) {
        // The twin of a release that already acted, or a stray one.
        const bool answer = twinPending_ && twinAnswer_;
        twinPending_ = false;
        return answer;
    }
    touchActive_ = false;
    twinAnswer_ = release(x, y, view);
    twinPending_ = true;
    return twinAnswer_;
}

bool UiInput::press(float x, float y, const ViewInfo& view) {
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    const UiNode* node = layout_.hit(x, y);
    if (isEditing() && (!node || node->object != focusedObject_)) endEditing();
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
    captured_ = node != nullptr;
    if (!node) return false;
    if (node->button) {
        pressedButton_ = node->button;
        pressedObject_ = node->object;
    } else if (node->field) {
        focus(*node, view);
    }
    return true;
}

bool UiInput::release(float x, float y, const ViewInfo& view) {
    if (!captured_) return false;
    captured_ = false;
    const GameObject* pressed = pressedObject_;
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
    if (!pressed) return true;
    // Look the button up afresh: the press may have changed the screen, and only a button
    // that is still shown under the pointer is clicked.
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    const UiNode* node = layout_.hit(x, y);
    if (node && node->object == pressed && node->button) node->button->click();
    return true;
}

void UiInput::focus(const UiNode& node, const ViewInfo& view) {
    if (focusedObject_ == node.object) return;
    focusedObject_ = node.object;
    focusedField_ = node.field;
    composition_.clear();
    // A stored name may hold bytes that are not text; editing starts from clean text.
    std::string clean = Utf8Edit::sanitize(focusedField_->text);
    if (clean != focusedField_->text) focusedField_->text = std::move(clean);
    focusTicks_ = SDL_GetTicks();
    // The input method's window goes just below the field, in window coordinates (y down).
    const float sx = view.pixelRatio() > 0 ? view.pixelRatio() : 1.0f;
    SDL_Rect area{static_cast<int>(node.box.x / sx), static_cast<int>(view.windowHeight - (node.box.y + node.box.h) / sx),
                  static_cast<int>(node.box.w / sx), static_cast<int>(node.box.h / sx)};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
}

void UiInput::endEditing() {
    if (!isEditing()) return;
    UIInputField* field = focusedField_;
    focusedObject_ = nullptr;
    focusedField_ = nullptr;
    composition_.clear();
    SDL_StopTextInput();
    if (field->onEndEdit) field->onEndEdit();
}

void UiInput::validate(const UiLayout& layout) {
    if (!isEditing() || layout.find(focusedObject_)) return;
    // Hidden, not necessarily gone: only a field still in the scene gets its onEndEdit.
    const auto& objects = scene_.objectsInOrder();
    const bool alive = std::find(objects.begin(), objects.end(), focusedObject_) != objects.end() &&
                       !focusedObject_->isDestroyed();
    if (alive) {
        endEditing();
    } else {
        focusedObject_ = nullptr;
        focusedField_ = nullptr;
        composition_.clear();
        SDL_StopTextInput();
    }
}

bool UiInput::editKey(const SDL_KeyboardEvent& key) {
    // While the input method composes, keys belong to it.
    if (!composition_.empty()) return true;
    const SDL_Keycode sym = key.keysym.sym;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (sym == SDLK_BACKSPACE) {
        Utf8Edit::popLastChar(focusedField_->text);
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_ESCAPE) {
        endEditing();
    } else if ((ctrl && sym == SDLK_v) || ((key.keysym.mod & KMOD_SHIFT) && sym == SDLK_INSERT)) {
        paste();
    }
    return true;
}

void UiInput::paste() {
    if (!SDL_HasClipboardText()) return;
    char* clip = SDL_GetClipboardText();
    if (!clip) return;
    Utf8Edit::appendWithLimit(focusedField_->text, Utf8Edit::firstLine(clip), focusedField_->maxLength);
    SDL_free(clip);
}

}  // namespace hl
