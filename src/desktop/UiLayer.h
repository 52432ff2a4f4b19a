#pragma once
// The screen-space half of the desktop's drawing: every visible widget of the scene (panels,
// labels, images, buttons, the name field) as the front end laid it out, and the world-space
// text labels, with text from SDL2_ttf.
//
// Owns its GL objects and the text cache; needs a current GL context for create(), draw() and
// the destructor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "frontend/ViewInfo.h"
#include "render/UiDrawer.h"

namespace hl {

class TextRenderer;

class UiLayer {
public:
    // fontPath "" = find DejaVu Sans through fontconfig. Returns nullptr and sets `error` to
    // one line when no usable font (or no GL resource) could be made.
    static std::unique_ptr<UiLayer> create(const std::string& fontPath, std::string& error);
    // Draws the world-space text labels, then all visible UI on top, into the bound
    // framebuffer, with the name field as `input` edits it (the caret blinking from
    // `editingSince`, in SDL ticks). Sets and restores its own GL state (depth test off,
    // blending on). `frameSpentMs`, the frame's time before the UI, lets a long frame (the
    // first) leave its new labels to the next.
    void draw(const UiLayout& layout, const ViewInfo& view, const UiInput& input, std::uint32_t editingSince,
              double frameSpentMs = 0.0);
    // Text images made since creation; steady screens add none (for tests and diagnostics).
    std::size_t rasterCount() const;
    const UiDrawer& drawer() const { return drawer_; }
    ~UiLayer();

    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

private:
    explicit UiLayer(std::unique_ptr<TextRenderer> text);
    std::unique_ptr<TextRenderer> text_;
    UiDrawer drawer_;
};

}  // namespace hl
