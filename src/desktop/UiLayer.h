#pragma once
// The screen-space half of the desktop front end: lays out and draws every visible widget of
// the scene (panels, labels, images, buttons, the name field) and the world-space text labels,
// and turns SDL mouse, finger and keyboard events into widget clicks and text editing.
//
// Owns its GL objects and the text cache; needs a current GL context for create(), draw() and
// the destructor. The scene is borrowed and must outlive the layer.
#include <cstddef>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/Scene.h"
#include "render/ViewInfo.h"

namespace hl {

class UiLayerImpl;

class UiLayer {
public:
    // fontPath "" = find DejaVu Sans through fontconfig. Returns nullptr and sets `error` to
    // one line when no usable font (or no GL resource) could be made.
    static std::unique_ptr<UiLayer> create(Scene& scene, const std::string& fontPath, std::string& error);
    // Every SDL event goes here first. True = the UI consumed it: a press on a button or on a
    // visible panel (and its matching release), typing into the focused field, Enter/Escape
    // while editing. Button handlers and the field's onEndEdit run inside this call.
    bool handleEvent(const SDL_Event& event, const ViewInfo& view);
    // Draws the world-space text labels, then all visible UI on top, into the bound
    // framebuffer. Sets and restores its own GL state (depth test off, blending on).
    void draw(const ViewInfo& view);
    // True while the name field has focus.
    bool isEditingText() const;
    // Text images made since creation; steady screens add none (for tests and diagnostics).
    std::size_t rasterCount() const;
    ~UiLayer();

    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

private:
    explicit UiLayer(std::unique_ptr<UiLayerImpl> impl);
    std::unique_ptr<UiLayerImpl> impl_;
};

}  // namespace hl
