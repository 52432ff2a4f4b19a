#pragma once
// Draws a laid-out frame of UI: panels, images, buttons, labels, the name field with its
// caret and composition, and the world-space text labels standing over pawns and pickups.
// Backend-neutral: the backend lays the frame out (UiLayout), routes input, and tells the
// drawer what its input knows (UiDrawState); text comes from any TextRasterizer.
//
// Owns its painter and label cache; the rasterizer is borrowed and must outlive the drawer.
// Needs a current GL context for init(), draw() and the destructor. A steady screen
// allocates nothing and rasterises nothing.
#include <string>
#include <string_view>

#include "platform/UIText.h"
#include "render/LabelCache.h"
#include "render/TextRasterizer.h"
#include "frontend/UiLayout.h"
#include "render/UiPainter.h"
#include "frontend/ViewInfo.h"

namespace hl {

// The input side's state that the picture shows.
struct UiDrawState {
    const UIInputField* focusedField = nullptr;  // the field being edited, or null
    std::string_view composition;                // text an input method is composing there
    const UIButton* pressedButton = nullptr;     // darkened while the pointer stays over it
    bool pointerKnown = false;                   // hover tint needs a pointer position
    float pointerX = 0.0f, pointerY = 0.0f;      // framebuffer pixels, y up
    bool caretVisible = true;                    // the blink phase
    bool drawFieldText = true;                   // false while a native editor shows the text
};

class UiDrawer {
public:
    explicit UiDrawer(TextRasterizer& text) : text_(text), labels_(text) {}
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Builds the GL program and buffers. False with the driver's words in `error` on failure.
    bool init(std::string& error) { return painter_.init(error); }
    // Draws the world labels, then every node of `layout` (built this frame for the view's
    // drawable size) on top. Sets and restores its own GL state.
    void draw(const UiLayout& layout, const ViewInfo& view, const UiDrawState& state);

    std::size_t rasterCount() const { return text_.rasterCount(); }
    // The smallest size any UI text was drawn at in the last draw(), in framebuffer pixels
    // (0: none); world labels, which the camera scales, are not counted.
    int smallestTextPixels() const { return smallest_; }

    // Text sizes are authored for a 720-point-high window and follow its height, but never
    // draw the smallest authored size (16) below 12 points: a phone turned sideways is under
    // 400 points high, where the height alone would give 6 to 9.
    static constexpr float kMinTextPoints = 12.0f;
    static constexpr float kSmallestFontSize = 16.0f;

private:
    struct Clip {
        float x0, x1;
    };
    void drawWorldLabels(const UiLayout& layout, const ViewInfo& view);
    void drawNode(const UiNode& node);
    void drawButton(const UiNode& node);
    void drawField(const UiNode& node);
    // A line of text in `box`, fitted to its width less `pad` on each side.
    void drawText(const void* owner, const std::string& text, float pixelSize, const UiBox& box, TextAlign align,
                  Color color, bool shadow, float pad);
    // A label with its bottom-left corner at (x, y), cut to the clip columns.
    void drawLabel(const Label& label, float x, float y, Clip clip, Color color);
    void drawShadowed(const Label& label, float x, float y, Clip clip, Color color, bool shadow);

    TextRasterizer& text_;
    LabelCache labels_;
    UiPainter painter_;
    const UiDrawState* state_ = nullptr;
    float scale_ = 1.0f;  // framebuffer pixels per UI pixel (sizes are given for a 720-high window)
    float width_ = 0.0f, height_ = 0.0f;
    int smallest_ = 0;
};

}  // namespace hl
