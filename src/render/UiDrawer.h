#pragma once
// Draws a laid-out frame of UI: panels, images, buttons, labels, the name field with its
// caret and composition, and the world-space text labels standing over pawns and pickups.
// Backend-neutral: the backend lays the frame out (UiLayout), routes input, and tells the
// drawer what its input knows (UiDrawState); text comes from any TextRasterizer.
//
// Owns its painter and label cache; the rasterizer is borrowed and must outlive the drawer.
// Needs a current GL context for init(), draw() and the destructor. A steady screen
// allocates nothing and rasterises nothing.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
    std::size_t caret = std::string_view::npos;  // bytes of the field's text before the caret; npos: the end
    bool drawFieldText = true;                   // false while a native editor shows the text
    double frameSpentMs = 0.0;                   // the frame's time before the UI (LabelCache)
};

// Where a widget's text went in the last frame, in framebuffer pixels: the rectangle it had
// and the part of its label that was drawn. Tests and layout dumps read it back.
struct DrawnText {
    const GameObject* object = nullptr;
    std::string_view text;   // the widget's own text; valid until the scene changes it
    UiBox room;           // the widget's text room (its box less padding)
    float x = 0, width = 0;  // the drawn part of the label
    float labelWidth = 0;    // the whole label; wider than `width` when it was cut
    int pixelSize = 0;
    bool shortened = false;  // the label shows only the start of `text`
};

class UiDrawer {
public:
    explicit UiDrawer(TextRasterizer& text) : text_(text), labels_(text) {
        drawn_.reserve(128);
        brokenText_.reserve(128);
    }
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Builds the GL program and buffers. False with the driver's words in `error` on failure.
    bool init(std::string& error) { return painter_.init(error); }
    // Ready once the painter's program is linked (at once without parallel compile).
    GlProgram::State poll(std::string& error) { return painter_.poll(error); }
    // Draws the world labels, then every node of `layout` (built this frame for the view's
    // drawable size) on top. Sets and restores its own GL state.
    void draw(const UiLayout& layout, const ViewInfo& view, const UiDrawState& state);

    std::size_t rasterCount() const { return text_.rasterCount(); }
    // Draw calls the last draw() made: one while every label is in the atlas's first page.
    int drawCalls() const { return painter_.draws(); }
    const LabelCache& labels() const { return labels_; }
    // The smallest size any UI text was drawn at in the last draw(), in framebuffer pixels
    // (0: none); world labels, which the camera scales, are not counted.
    int smallestTextPixels() const { return smallest_; }

    // Text sizes are authored for a 720-point-high window and follow its height (or, in a
    // window narrower than kNarrowestShare of its height, that share of its width), but no UI
    // text is asked for below 12 points (it may still shrink to fit its room): a phone turned
    // sideways is under 400 points high, where the height alone would give 6 to 9.
    static constexpr float kMinTextPoints = 12.0f;
    // Below this width-to-height share (a 20:9 phone upright), text follows the width instead.
    static constexpr float kNarrowestShare = 0.45f;
    // True when a panel (a background of kBackdropAlpha or more) covers part of the rectangle:
    // a world label there is not drawn, as the panel hides the world behind it.
    static bool underPanel(const UiLayout& layout, float x, float y, float w, float h);
    // Where a typed field's text starts, for `total` pixels of text whose caret stands `caret`
    // pixels in, drawn within [clipX0, clipX1] of a box at boxX, boxW wide: centred while it
    // fits; once longer, where it started last frame (`previous`; NaN on the first, which shows
    // the end, where typing happens), moved only as far as keeps the caret in view and leaves
    // no room past either end of the text.
    static float fieldTextX(float boxX, float boxW, float clipX0, float clipX1, float total, float caret,
                            float previous);
    // Every text drawn in the last draw(), in drawing order.
    const std::vector<DrawnText>& drawnTexts() const { return drawn_; }
    // The same as JSON lines: {"object", "text", "room": [x, y, w, h], "drawn": [x, w],
    // "label": width, "px": size, "whole": all of the text was drawn, neither shortened nor
    // cut}. Framebuffer pixels.
    void writeDrawnTexts(std::ostream& out) const;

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
                  Color color, bool shadow, float pad, float minShrink = LabelCache::kMinShrink);
    // The same for a UIText that may take two lines (UIText::twoLines).
    void drawTwoLines(const UIText& t, float pixelSize, const UiBox& box, bool shadow, float minShrink);
    // Places one line; false when nothing was drawn, else `out` holds where it went.
    bool drawLine(const void* owner, int slot, std::string_view text, float size, const UiBox& box, TextAlign align,
                  Color color, bool shadow, float pad, float minShrink, DrawnText& out);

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
    float minText_ = 0.0f;  // kMinTextPoints in framebuffer pixels
    const GameObject* drawingObject_ = nullptr;  // whose text drawText() is placing
    std::string caretText_;  // the field text the caret's place was measured in
    std::size_t caretBytes_ = 0;
    int caretSize_ = 0;
    float caretWidth_ = 0.0f;  // its prefix's width; -1 when it could not be measured
    const void* scrolledField_ = nullptr;  // the typed field scrolledX_ belongs to
    float scrolledX_ = 0.0f;               // where its text started in the last frame
    // Where drawTwoLines last broke a text (0: one line), measured once per text and size.
    const void* brokenOwner_ = nullptr;
    std::string brokenText_;
    int brokenSize_ = 0;
    std::size_t breakAt_ = 0;
    std::vector<DrawnText> drawn_;
};

}  // namespace hl
