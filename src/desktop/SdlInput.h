#pragma once
// The window's SDL events in the front end's terms: the left mouse button, fingers (shares
// of the window, scaled to points), the steering keys (arrows / WASD), typing, the input
// method's composition, Backspace, Delete, the caret keys, Enter, Escape and pasting, M for the
// sound and Enter or Space for the main button, all handed to the shared
// InputRouter and UiInput, which decide what is the UI's and what steers. SDL reports a touch
// a second time as a copied mouse; the finger acts and its copy is dropped.
//
// SdlTextEditor is the window's side of editing the name field: it wakes the input method for
// it, just below the field, and puts it to sleep again. Needs no display.
#include <cstdint>

#include <SDL.h>

#include "frontend/InputRouter.h"
#include "frontend/UiInput.h"

namespace hl {

class SdlTextEditor : public TextEditorHost {
public:
    void beginEditing(const UiBox& box, const ViewInfo& view, const UIInputField& field) override;
    void endEditing() override;
    // When editing began, in SDL ticks; the caret blinks from there.
    std::uint32_t focusTicks() const { return focusTicks_; }

private:
    std::uint32_t focusTicks_ = 0;
};

class SdlInput {
public:
    explicit SdlInput(InputRouter& router) : router_(router) {}

    // True when the UI took the event: a press on a widget or panel and its moves and release,
    // typing and keys while the name field has the keyboard, and a touch's mouse copy (dropped).
    // Presses that steer, the steering keys and everything else give false.
    bool handleEvent(const SDL_Event& event);

private:
    bool editKey(const SDL_KeyboardEvent& key);
    InputRouter& router_;
};

}  // namespace hl
