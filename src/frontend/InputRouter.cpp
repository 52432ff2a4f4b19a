/*
 * Sorts a host's presses, keys and commands between UiInput and PointerState, converting window
 * points to each one's coordinates on the way. A press is offered to the UI first; the flags set
 * when it is taken then decide where its moves, its up or its cancel go, wherever the pointer has
 * since wandered. Both conversions read view_, so setView has to follow every change of window
 * size.
 */
#include "frontend/InputRouter.h"

#include "screens/Preferences.h"

namespace hl {

void InputRouter::setView(const ViewInfo& view) {
    view_ = view;
    pointer_.setViewSize(static_cast<float>(view.windowWidth), static_cast<float>(view.windowHeight));
}

void InputRouter::toFramebuffer(float x, float y, float& fx, float& fy) const {
    // A window 400 points wide with an 800 pixel drawable gives a scale of 2; if it is 300 points
    // high, y 100 becomes (300 - 100) * 2 = 400. A zero window size falls back to 1 instead of
    // dividing by zero.
    const float sx = view_.windowWidth > 0 ? static_cast<float>(view_.drawableWidth) / static_cast<float>(view_.windowWidth) : 1.0f;
    const float sy =
        view_.windowHeight > 0 ? static_cast<float>(view_.drawableHeight) / static_cast<float>(view_.windowHeight) : 1.0f;
    fx = x * sx;
    fy = (static_cast<float>(view_.windowHeight) - y) * sy;
}

bool InputRouter::uiOwns(Source source, long id) const {
    if (source == Source::Mouse) return mouseOnUi_;
    return source == Source::Touch && touchOnUi_ && id == uiTouch_;
}

bool InputRouter::pointerDown(Source source, long id, float x, float y) {
    if (soundOnly_) return false;
    // A repeated down from a press that already steers must not reach a button halfway through its
    // drag, hence the owns() test.
    const bool mayBeUi = source == Source::Mouse ? !mouseOnUi_ && !pointer_.owns(source, id)
                                                 : !touchOnUi_ && !pointer_.owns(source, id);
    if (mayBeUi) {
        float fx = 0, fy = 0;
        toFramebuffer(x, y, fx, fy);
        if (ui_.press(fx, fy, view_)) {
            if (source == Source::Mouse) {
                mouseOnUi_ = true;
            } else {
                touchOnUi_ = true;
                uiTouch_ = id;
            }
            return true;
        }
    }
    // If another source already owns the pointer, down() ignores this press; the result is false
    // all the same.
    pointer_.down(source, id, toGame(x, y));
    return false;
}

bool InputRouter::pointerMove(Source source, long id, float x, float y) {
    if (soundOnly_) return false;
    float fx = 0, fy = 0;
    toFramebuffer(x, y, fx, fy);
    if (uiOwns(source, id)) {
        ui_.hover(fx, fy);
        return true;
    }
    if (source == Source::Mouse) ui_.hover(fx, fy);
    pointer_.move(source, id, toGame(x, y));
    return false;
}

void InputRouter::endUiPress(Source source) {
    if (source == Source::Mouse)
        mouseOnUi_ = false;
    else
        touchOnUi_ = false;
}

bool InputRouter::pointerUp(Source source, long id, float x, float y) {
    if (soundOnly_) return false;
    if (uiOwns(source, id)) {
        // The id and flags must be tested before this clears them; afterwards the same finger id
        // counts as a new press.
        endUiPress(source);
        float fx = 0, fy = 0;
        toFramebuffer(x, y, fx, fy);
        ui_.release(fx, fy, view_);
        // A lifted finger points at nothing, so its hover ends here, while the mouse still rests
        // where it was released.
        if (source == Source::Touch) ui_.leave();
        return true;
    }
    pointer_.up(source, id, toGame(x, y));
    return false;
}

bool InputRouter::pointerCancel(Source source, long id, float x, float y) {
    if (soundOnly_) return false;
    if (uiOwns(source, id)) {
        endUiPress(source);
        ui_.cancel();
        ui_.leave();
        return true;
    }
    // PointerState has no cancel of its own, so a steering press that is taken away ends as an
    // ordinary up.
    pointer_.up(source, id, toGame(x, y));
    return false;
}

bool InputRouter::steeringKey(PointerState::Key key, bool down) {
    if (soundOnly_) return false;
    // Typing a name must not steer the pawn behind the menu; a key held from before still
    // lets go.
    if (ui_.isEditing() && down) return false;
    pointer_.key(key, down);
    return true;
}

void InputRouter::releaseAll() {
    pointer_.releaseAll();
    // A press a button holds is cancelled too: its own up may never come, and until it did
    // every new press would steer, and its release click the old button.
    if (mouseOnUi_ || touchOnUi_) {
        mouseOnUi_ = touchOnUi_ = false;
        ui_.cancel();
        ui_.leave();
    }
}

bool InputRouter::command(Command command) {
    if (ui_.isEditing()) return false;
    if (soundOnly_ && (command == Command::PressMain || command == Command::PressCancel)) return false;
    if (command == Command::PressMain) return ui_.pressMain(view_);
    if (command == Command::PressCancel) return ui_.pressCancel(view_);
    Preferences* prefs = Preferences::instance;
    if (!prefs) return false;
    if (command == Command::ToggleSound) {
        prefs->toggleSound();
        return true;
    }
    // The other four commands have returned by now except the two volume ones, so whatever is not
    // SoundLouder steps down.
    prefs->stepVolume(command == Command::SoundLouder ? 1 : -1);
    ui_.sounded();
    return true;
}

}  // namespace hl
