#pragma once
// What the player's mouse, finger and keyboard do to the widgets: a press on a button clicks
// it when released over the same button; a press on the text field gives it the keyboard;
// a press anywhere else takes the keyboard away again (ending the edit). Presses on panels
// are kept from the game, presses on the bare world are not. Needs no GL, so tests drive it
// with synthetic SDL events.
//
// The scene is borrowed. Button handlers and the field's onEndEdit run inside handleEvent()
// (and inside validate(), when the field vanished while focused).
#include <cstdint>
#include <string>

#include <SDL.h>

#include "render/UiLayout.h"
#include "render/ViewInfo.h"

namespace hl {

class UiInput {
public:
    UiInput(Scene& scene, UiLayout& layout) : scene_(scene), layout_(layout) {}

    // True when the UI took the event (see UiLayer::handleEvent). Rebuilds `layout` for
    // presses and releases.
    bool handleEvent(const SDL_Event& event, const ViewInfo& view);
    // Called with the frame's layout: if the focused field is no longer shown, editing ends.
    void validate(const UiLayout& layout);
    // Ends editing (if any), running the field's onEndEdit.
    void endEditing();

    bool isEditing() const { return focusedObject_ != nullptr; }
    // The field that has the keyboard, or null. Valid while isEditing().
    UIInputField* focusedField() const { return focusedField_; }
    // Text the input method is composing, not yet part of the field's text.
    const std::string& composition() const { return composition_; }
    // When editing began, in SDL ticks; the caret blinks from there.
    std::uint32_t focusTicks() const { return focusTicks_; }
    // The button held down (tinted while the pointer stays over it), or null.
    const UIButton* pressedButton() const { return pressedButton_; }
    // The pointer's last position in framebuffer pixels (y up); false before any motion.
    bool pointer(float& x, float& y) const {
        x = pointerX_, y = pointerY_;
        return pointerKnown_;
    }

private:
    bool touch(bool down, bool mouseCopy, SDL_FingerID finger, float x, float y, const ViewInfo& view);
    bool press(float x, float y, const ViewInfo& view);
    bool release(float x, float y, const ViewInfo& view);
    void focus(const UiNode& node, const ViewInfo& view);
    bool editKey(const SDL_KeyboardEvent& key);
    void paste();

    Scene& scene_;
    UiLayout& layout_;
    // A press the UI took: its release and motion go to the UI too.
    bool captured_ = false;
    // The touch in progress, reported as a finger, as a copied mouse or both.
    bool touchActive_ = false;
    bool touchCaptured_ = false;
    bool fingerKnown_ = false;
    SDL_FingerID finger_ = 0;
    bool twinPending_ = false;
    bool twinAnswer_ = false;
    const UIButton* pressedButton_ = nullptr;
    const GameObject* pressedObject_ = nullptr;
    const GameObject* focusedObject_ = nullptr;
    UIInputField* focusedField_ = nullptr;
    std::string composition_;
    std::uint32_t focusTicks_ = 0;
    float pointerX_ = 0, pointerY_ = 0;
    bool pointerKnown_ = false;
};

}  // namespace hl
