#pragma once
// Where each control on the screen is, by name, for test drivers and tools: every shown
// button and text field of a laid-out frame, with its rectangle in the view's points (y down
// from the top-left corner, as windows and pages report pointer positions), shifted by an
// offset (a page's canvas corner). The window writes it with --dump-layout, the page puts it
// in window.hueland.controls.
#include <cstdint>
#include <string>

#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "frontend/ViewInfo.h"

namespace hl {

// Changes whenever a control appears, goes, moves or becomes ready; allocates nothing, so a
// host can ask it every frame and rebuild the text only when it changed.
std::uint64_t controlsSignature(const UiLayout& layout, const UiInput& input);

// The controls as JSON, in drawing order, for the "controls" member of a screen report:
// [{"name": "Start", "kind": "button", "x": 61.6, "y": 748.6, "w": 285.1, "h": 74.9,
//   "ready": true}, ...]. "ready": a press would take it now (UiInput::ready; a field always
// is); a driver that clicks as soon as a button appears waits for it, as a player's eye does.
std::string controlsJson(const UiLayout& layout, const UiInput& input, const ViewInfo& view, float offsetX = 0,
                         float offsetY = 0);
// `text` as a JSON string, quoted and escaped.
std::string jsonString(const std::string& text);

}  // namespace hl
