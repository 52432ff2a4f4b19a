#pragma once
// What the player's presses and typing do to the widgets, the same in every host: a press on
// a button clicks it when released over the same button; a press on the text field gives it
// the keyboard; a press anywhere else, Enter or Escape takes the keyboard away again (ending
// the edit, onEndEdit); Escape cancels it, putting back the text the field had when the edit
// began, without onEndEdit.
// Presses on buttons, the field and panels with a background are the UI's (true from press()),
// presses on the bare world are not. Typed text, the input method's composition, Backspace,
// Delete, the caret keys and pasted text go through Utf8Edit, which counts code points and
// never splits one. Enter or Space away from the field presses the shown screen's main button
// (a UIButton with isMain set).
// A button takes no press, click or key for a moment after it comes into view (setSettleTime):
// the second tap of a double tap on the results' Continue would otherwise land on the menu's
// Start that took its place, and a steering tap on the offer that just covered the arena.
//
// Coordinates are framebuffer pixels, y up, as UiLayout's. The scene is borrowed. Button
// handlers and onEndEdit run inside press()/release()/the editing calls/validate(). A host
// whose platform has its own text editor (the page's <input>) is told when editing begins,
// moves and ends through TextEditorHost.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "frontend/UiLayout.h"
#include "frontend/ViewInfo.h"

namespace hl {

class TextEditorHost {
public:
    virtual ~TextEditorHost() = default;
    // Editing began on `field`, shown at `box`. Called inside the press, so a browser lets it
    // raise a phone's keyboard.
    virtual void beginEditing(const UiBox& box, const ViewInfo& view, const UIInputField& field) = 0;
    // The field moved while being edited (the screen changed size).
    virtual void moveEditor(const UiBox& box, const ViewInfo& view, const UIInputField& field) {
        beginEditing(box, view, field);
    }
    virtual void endEditing() = 0;
    // True when the host's editor draws the text, caret and composition itself.
    virtual bool drawsText() const { return false; }
};

class UiInput {
public:
    UiInput(Scene& scene, UiLayout& layout, TextEditorHost* editor = nullptr)
        : scene_(scene), layout_(layout), editor_(editor) {}

    // True when the UI took the press; its release then belongs to the UI too. Rebuilds the
    // layout.
    bool press(float x, float y, const ViewInfo& view);
    // True when the release ended a press the UI took.
    bool release(float x, float y, const ViewInfo& view);
    // A press the UI took ends without a click (a cancelled touch).
    void cancel();
    void hover(float x, float y);
    void leave() { pointerKnown_ = false; }  // no hover tint left behind
    bool capturing() const { return captured_; }

    // Editing the focused field (nothing happens when none has the keyboard).
    enum class EditKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape };
    void typeText(std::string_view text);
    void compose(std::string_view text);
    void editKey(EditKey key);
    void paste(std::string_view clipboard);
    // The whole text as the host's own editor holds it; clipped to the field's limit.
    void replaceText(std::string_view text);

    // Called with the frame's layout: a focused field that is no longer shown ends the edit;
    // a shown one that moved moves the host's editor.
    void validate(const UiLayout& layout, const ViewInfo& view);
    void endEditing();

    // Enter or Space with no field focused: clicks the main button of what is shown, as a
    // press on its middle would. False when no main button is shown or something covers it
    // (a full-screen ad). Rebuilds the layout.
    bool pressMain(const ViewInfo& view) { return pressMarked(view, false); }
    // Escape with no field focused: the same for the screen's way out (the offer's "No thanks").
    bool pressCancel(const ViewInfo& view) { return pressMarked(view, true); }
    // Told of every button click, after the button's own handler (the click cue).
    void setClickListener(std::function<void()> listener) { clickListener_ = std::move(listener); }
    // The same cue for a key that set something without a button (the volume keys).
    void sounded() const {
        if (clickListener_) clickListener_();
    }

    // How long a newly shown button waits before it takes a press (0, the default: at once).
    // The time is the real time handed to advance(); a button counts as shown from the first
    // validate() whose layout has it uncovered (nothing over its middle).
    void setSettleTime(float seconds) { settle_ = seconds; }
    void advance(float realSeconds) { now_ += realSeconds; }
    // Whether a press on this shown button would click it now.
    bool ready(const GameObject* button) const;

    bool isEditing() const { return focusedObject_ != nullptr; }
    // True while an input method composes: keys belong to it.
    bool composing() const { return !composition_.empty(); }
    UIInputField* focusedField() const { return focusedField_; }
    const GameObject* focusedObject() const { return focusedObject_; }
    // Bytes of the focused field's text before the caret.
    std::size_t caret() const { return caret_; }
    const std::string& composition() const { return composition_; }
    const UIButton* pressedButton() const { return pressedButton_; }
    // The pointer's last position in framebuffer pixels (y up); false before any motion.
    bool pointer(float& x, float& y) const {
        x = pointerX_, y = pointerY_;
        return pointerKnown_;
    }

private:
    bool pressMarked(const ViewInfo& view, bool cancel);
    void noteShownButtons(const UiLayout& layout);
    void focus(const UiNode& node, const ViewInfo& view);
    void dropFocus();
    void click(const UIButton& button);

    Scene& scene_;
    UiLayout& layout_;
    TextEditorHost* editor_;
    bool captured_ = false;
    const UIButton* pressedButton_ = nullptr;
    const GameObject* pressedObject_ = nullptr;
    const GameObject* focusedObject_ = nullptr;
    UIInputField* focusedField_ = nullptr;
    UiBox editorBox_;
    std::string composition_;
    std::string textAtFocus_;  // what Escape puts back
    std::size_t caret_ = 0;
    std::function<void()> clickListener_;
    float pointerX_ = 0, pointerY_ = 0;
    bool pointerKnown_ = false;

    // The buttons of the last validated layout that a press on their middle would reach, and
    // since when each has been; fixed storage, as validate() runs every frame. A screen with
    // more buttons than this leaves the rest unguarded.
    struct Shown {
        const GameObject* object;
        double since;
    };
    static constexpr std::size_t kMaxShown = 32;
    std::array<Shown, kMaxShown> shown_{};
    std::array<Shown, kMaxShown> shownBefore_{};
    std::size_t shownCount_ = 0;
    bool shownOverflow_ = false;
    float settle_ = 0.0f;
    double now_ = 0.0;
};

}  // namespace hl
