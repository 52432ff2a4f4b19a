#pragma once
// Which press is the UI's and which steers, the same for every host. A host's event
// translation (SdlInput, the page's WebInput, a test's script) calls these with positions in
// the view's points, y down from the top-left corner, as windows and pages report them; the
// router hands a press to the UI first (framebuffer pixels, y up) and, when the UI does not
// take it, to the pointer (game pixels, y up).
//
// Rules: the mouse and the first finger may be the UI's; while a finger is on the UI any other
// finger steers. A press the UI took keeps its moves and its release. While the name field has
// the keyboard the steering keys do not steer. Allocates nothing.
#include "frontend/PointerState.h"
#include "frontend/UiInput.h"
#include "frontend/ViewInfo.h"

namespace hl {

class InputRouter {
public:
    using Source = PointerState::Source;

    InputRouter(UiInput& ui, PointerState& pointer) : ui_(ui), pointer_(pointer) {}

    // A watched match is the autopilot's: from here on presses and steering keys reach nothing,
    // and of the commands only the sound's do something.
    void soundOnly() { soundOnly_ = true; }

    void setView(const ViewInfo& view);
    const ViewInfo& view() const { return view_; }

    // True when the UI took the event.
    bool pointerDown(Source source, long id, float x, float y);
    bool pointerMove(Source source, long id, float x, float y);
    bool pointerUp(Source source, long id, float x, float y);
    // The platform took the touch away (a cancelled touch): nothing is clicked.
    bool pointerCancel(Source source, long id, float x, float y);
    // The mouse left the view.
    void pointerLeave() { ui_.leave(); }
    // False when the key did not steer (the name field has the keyboard).
    bool steeringKey(PointerState::Key key, bool down);
    // Keys that do something away from the name field: M turns the sound on or off, minus and
    // plus step its volume (both kept; a step is heard as the click at the new volume), Enter
    // and Space press the main button of the screen shown, Escape its way out (where the host
    // does not quit on it). False when the key did nothing (the name field has the keyboard,
    // or no such button is shown).
    enum class Command { ToggleSound, SoundQuieter, SoundLouder, PressMain, PressCancel };
    bool command(Command command);
    // Focus lost or the view hidden: everything held lets go, a press a button holds as a
    // cancel (the button does not click).
    void releaseAll();

    UiInput& ui() { return ui_; }
    PointerState& pointer() { return pointer_; }

private:
    void toFramebuffer(float x, float y, float& fx, float& fy) const;
    Vec2 toGame(float x, float y) const { return {x, static_cast<float>(view_.windowHeight) - y}; }
    bool uiOwns(Source source, long id) const;
    void endUiPress(Source source);

    UiInput& ui_;
    PointerState& pointer_;
    ViewInfo view_;
    bool mouseOnUi_ = false;
    bool touchOnUi_ = false;
    long uiTouch_ = 0;
    bool soundOnly_ = false;
};

}  // namespace hl
