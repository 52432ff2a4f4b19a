#pragma once
// The page's side of editing the name field: a real <input> laid over the field, opened inside
// the press so phone keyboards and input methods work. Its text flows back into the field once
// per frame (poll()); Enter, Escape or leaving the input ends the edit.
#include "frontend/UiInput.h"

namespace hl {

class WebTextEditor : public TextEditorHost {
public:
    void beginEditing(const UiBox& box, const ViewInfo& view, const UIInputField& field) override;
    void moveEditor(const UiBox& box, const ViewInfo& view, const UIInputField& field) override;
    void endEditing() override;
    // The page's input shows the text, the caret and any composition itself.
    bool drawsText() const override { return true; }
    // Once per frame: takes what was typed into the page's input, ends the edit when asked.
    void poll(UiInput& ui);
    // While the picture is lost: what was typed goes into the field and the page's input out
    // of sight and focus, the edit still open; show() puts the input back as it was.
    void hide(UiInput& ui);
    void show(const UiInput& ui);
};

}  // namespace hl
