#pragma once
// What the player's presses do to the widgets in the page: a press on a button clicks it when
// released over the same button; a press on the name field opens the page's own text input
// over it (so phone keyboards and input methods work) and the text typed there flows into the
// field; a press anywhere else, Enter, Escape or leaving the input ends the edit (onEndEdit).
// Presses on panels are kept from the game, presses on the bare world are not.
//
// Coordinates are framebuffer pixels, y up, as UiLayout's. The scene is borrowed. Button
// handlers and onEndEdit run inside press()/release()/poll()/validate().
#include <string>

#include "render/UiDrawer.h"
#include "render/UiLayout.h"
#include "render/ViewInfo.h"

namespace hl {

class WebUiInput {
public:
    WebUiInput(Scene& scene, UiLayout& layout) : scene_(scene), layout_(layout) {}

    // True when the UI took the press; its release then belongs to the UI too.
    bool press(float x, float y, const ViewInfo& view);
    bool release(float x, float y, const ViewInfo& view);
    void hover(float x, float y);
    void leave() { pointerKnown_ = false; }
    // Once per frame: takes what was typed into the page's input, ends the edit when asked.
    void poll();
    // With the frame's layout: a focused field that is no longer shown ends the edit; a shown
    // one keeps the page's input over it.
    void validate(const UiLayout& layout, const ViewInfo& view);
    void endEditing();

    bool isEditing() const { return focusedObject_ != nullptr; }
    // What the picture shows of the input's state this frame.
    UiDrawState drawState() const;

private:
    void focus(const UiNode& node, const ViewInfo& view);
    void placeEditor(const UiBox& box, const ViewInfo& view, bool begin);

    Scene& scene_;
    UiLayout& layout_;
    bool captured_ = false;
    const UIButton* pressedButton_ = nullptr;
    const GameObject* pressedObject_ = nullptr;
    const GameObject* focusedObject_ = nullptr;
    UIInputField* focusedField_ = nullptr;
    UiBox editorBox_;
    float pointerX_ = 0, pointerY_ = 0;
    bool pointerKnown_ = false;
};

}  // namespace hl
