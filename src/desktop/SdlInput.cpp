/*
 * Sorts SDL's events into pointer moves, steering, commands and text edits for the router and its
 * UiInput. Whether a field is being edited decides where the keyboard goes: during an edit, key
 * presses go to editKey() and characters come separately as text events; otherwise keys steer or
 * give commands. The result tells the caller whether the event was taken. The text editor switches
 * SDL's text input on when an edit begins and off when it ends.
 */
#include "desktop/SdlInput.h"

namespace hl {

void SdlTextEditor::beginEditing(const UiBox& box, const ViewInfo& view, const UIInputField&) {
    focusTicks_ = SDL_GetTicks();
    // The input method's window goes just below the field, in window coordinates (y down).
    const float sx = view.pixelRatio() > 0 ? view.pixelRatio() : 1.0f;
    // The box is in pixels with y upward, so its top edge, y + h, is divided by the ratio and
    // taken from the window height. At ratio 2 in a window 600 high, y 100 and h 40 give a top of
    // 600 - 70 = 530 and a height of 20.
    SDL_Rect area{static_cast<int>(box.x / sx), static_cast<int>(view.windowHeight - (box.y + box.h) / sx),
                  static_cast<int>(box.w / sx), static_cast<int>(box.h / sx)};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
}

void SdlTextEditor::endEditing() { SDL_StopTextInput(); }

namespace {

// Works on scancodes, the keys' places on the board, so WASD keeps its shape on other layouts.
// `key` is left unset when the result is false.
bool steeringKey(SDL_Scancode code, PointerState::Key& key) {
    switch (code) {
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: key = PointerState::Key::Right; return true;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: key = PointerState::Key::Left; return true;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_W: key = PointerState::Key::Up; return true;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: key = PointerState::Key::Down; return true;
    default: return false;
    }
}

}  // namespace

bool SdlInput::handleEvent(const SDL_Event& e) {
    using Source = PointerState::Source;
    UiInput& ui = router_.ui();
    const ViewInfo& view = router_.view();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The finger events carry the touch; its mouse copy must not act a second time.
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
        return e.type == SDL_MOUSEBUTTONDOWN ? router_.pointerDown(Source::Mouse, 0, x, y)
                                             : router_.pointerUp(Source::Mouse, 0, x, y);
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        return router_.pointerMove(Source::Mouse, 0, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger coordinates are shares of the window, 0 to 1, y downward.
        const float x = e.tfinger.x * static_cast<float>(view.windowWidth);
        const float y = e.tfinger.y * static_cast<float>(view.windowHeight);
        const long id = static_cast<long>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) return router_.pointerDown(Source::Touch, id, x, y);
        if (e.type == SDL_FINGERMOTION) return router_.pointerMove(Source::Touch, id, x, y);
        return router_.pointerUp(Source::Touch, id, x, y);
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) router_.pointerLeave();
        // A release made while another window has the focus may not arrive here, so whatever is
        // held is let go now.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) router_.releaseAll();
        return false;
    case SDL_TEXTINPUT:
        if (!ui.isEditing()) return false;
        ui.typeText(e.text.text);
        return true;
    case SDL_TEXTEDITING:
        if (!ui.isEditing()) return false;
        ui.compose(e.edit.text);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // F11 is left to the caller even during an edit, so this test comes before the editing
        // branch.
        if (e.key.keysym.sym == SDLK_F11) return false;
        const bool down = e.type == SDL_KEYDOWN;
        PointerState::Key key;
        const bool steering = steeringKey(e.key.keysym.scancode, key);
        if (ui.isEditing()) {
            // Typing a name must not steer the pawn behind the menu; a steering key held from
            // before still lets go.
            if (steering && !down) router_.steeringKey(key, false);
            if (down) editKey(e.key);
            // Taken even when editKey() has no use for the key, so no command fires while typing:
            // an M in a name does not toggle the sound.
            return true;
        }
        // Only the first press and the release are passed on; auto-repeat is dropped.
        if (steering && !(down && e.key.repeat)) router_.steeringKey(key, down);
        // Commands go by key symbol, which follows the layout, and fire once per press. A key that
        // steers does not give a command as well.
        if (down && !e.key.repeat && !steering) {
            const SDL_Keycode sym = e.key.keysym.sym;
            if (sym == SDLK_m) return router_.command(InputRouter::Command::ToggleSound);
            if (sym == SDLK_MINUS || sym == SDLK_KP_MINUS) return router_.command(InputRouter::Command::SoundQuieter);
            if (sym == SDLK_EQUALS || sym == SDLK_PLUS || sym == SDLK_KP_PLUS)
                return router_.command(InputRouter::Command::SoundLouder);
            if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE)
                return router_.command(InputRouter::Command::PressMain);
            if (sym == SDLK_ESCAPE) return router_.command(InputRouter::Command::PressCancel);
        }
        return false;
    }
    default:
        return false;
    }
}

bool SdlInput::editKey(const SDL_KeyboardEvent& key) {
    UiInput& ui = router_.ui();
    const SDL_Keycode sym = key.keysym.sym;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (sym == SDLK_BACKSPACE) {
        ui.editKey(UiInput::EditKey::Backspace);
    } else if (sym == SDLK_DELETE) {
        ui.editKey(UiInput::EditKey::Delete);
    } else if (sym == SDLK_LEFT) {
        ui.editKey(UiInput::EditKey::Left);
    } else if (sym == SDLK_RIGHT) {
        ui.editKey(UiInput::EditKey::Right);
    } else if (sym == SDLK_HOME) {
        ui.editKey(UiInput::EditKey::Home);
    } else if (sym == SDLK_END) {
        ui.editKey(UiInput::EditKey::End);
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        ui.editKey(UiInput::EditKey::Enter);
    } else if (sym == SDLK_ESCAPE) {
        ui.editKey(UiInput::EditKey::Escape);
    } else if ((ctrl && sym == SDLK_v) || ((key.keysym.mod & KMOD_SHIFT) && sym == SDLK_INSERT)) {
        // A paste is ignored while the input method has an unfinished composition.
        if (ui.composing() || !SDL_HasClipboardText()) return true;
        char* clip = SDL_GetClipboardText();
        if (!clip) return true;
        ui.paste(clip);
        // SDL's clipboard text is a copy the caller owns and must release with SDL_free.
        SDL_free(clip);
    }
    return true;
}

}  // namespace hl
