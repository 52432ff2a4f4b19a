#include "render/UiDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIInputField.h"
#include "platform/UIRect.h"
#include "screens/Palette.h"

namespace hl {

namespace {

// Text slots of one widget in the label cache.
enum Slot { kMain = 0, kPlaceholder = 1, kComposition = 2, kWorld = 3, kUpperLine = 4, kLowerLine = 5 };

constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kHintInk{0.78f, 0.80f, 0.86f, 0.65f};
constexpr Color kAccent{0.98f, 0.80f, 0.25f, 1.0f};
constexpr Color kRowShadow{0.0f, 0.0f, 0.0f, 0.4f};
// Button tints: a little lighter under the pointer, darker while held.
constexpr float kHoverLighten = 0.14f;
constexpr float kPressDarken = 0.22f;

Color mix(Color c, Color to, float t) {
    return {c.r + (to.r - c.r) * t, c.g + (to.g - c.g) * t, c.b + (to.b - c.b) * t, c.a};
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace

void UiDrawer::draw(const UiLayout& layout, const ViewInfo& view, const UiDrawState& state) {
    if (view.drawableWidth <= 0 || view.drawableHeight <= 0) return;
    state_ = &state;
    width_ = static_cast<float>(view.drawableWidth);
    height_ = static_cast<float>(view.drawableHeight);
    // Text follows the height, but the screens' rooms follow the width: past a phone's tallest
    // shape (20:9) the width sets it, so a very tall, narrow window's rows still hold theirs.
    scale_ = std::min(height_, width_ / kNarrowestShare) / 720.0f;
    minText_ = kMinTextPoints * view.pixelRatio();
    smallest_ = 0;
    drawn_.clear();
    labels_.setFrameSpent(state.frameSpentMs);
    painter_.begin(view.drawableWidth, view.drawableHeight);
    drawWorldLabels(layout, view);
    for (const UiNode& node : layout.nodes()) drawNode(node);
    painter_.end();
    labels_.endFrame();
    state_ = nullptr;
}

void UiDrawer::drawWorldLabels(const UiLayout& layout, const ViewInfo& view) {
    const auto& m = view.viewProjection;
    // For a perspective camera the second row of projection × view is the camera's up axis
    // scaled, so labels can stand upright on screen whatever the camera's tilt.
    Vec3 up{m[1], m[5], m[9]};
    up = up.normalized();
    if (up.sqrMagnitude() == 0.0f) return;
    auto project = [&](Vec3 p, float& x, float& y) {
        const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (cw <= 1e-3f) return false;
        x = (cx / cw * 0.5f + 0.5f) * width_;
        y = (cy / cw * 0.5f + 0.5f) * height_;
        return true;
    };
    // World labels are rasterised once at a size that follows the window, then scaled.
    const int rasterSize = std::clamp(static_cast<int>(std::lround(height_ * 0.045f)), 12, 96);
    for (const WorldLabel& world : layout.worldLabels()) {
        const TextMesh& mesh = *world.textMesh;
        float x = 0, y = 0, tx = 0, ty = 0;
        if (!project(world.position, x, y) || !project(world.position + up * mesh.size, tx, ty)) continue;
        const float letter = std::hypot(tx - x, ty - y);
        if (letter < 3.0f || x < -width_ || x > 2 * width_ || y < -height_ || y > 2 * height_) continue;
        const Label* label = labels_.get(&mesh, kWorld, mesh.text, rasterSize);
        if (!label) continue;
        const float k = letter / static_cast<float>(label->pixelSize);
        const float w = static_cast<float>(label->width) * k, h = static_cast<float>(label->height) * k;
        // A dark rim all round: the labels float over pale ground and bright paint alike.
        // Panels hide the world behind them; a label showing through one would read as if it
        // were on the panel.
        if (underPanel(layout, x - w * 0.5f, y - h * 0.5f, w, h)) continue;
        const float off = std::max(1.0f, h * 0.04f);
        const float rim[4][2] = {{off, -off}, {-off, -off}, {off, off}, {-off, off}};
        for (const auto& d : rim)
            painter_.image(label->texture, x - w * 0.5f + d[0], y - h * 0.5f + d[1], w, h, label->u0, label->v0,
                           label->u1, label->v1, withAlpha(kShadow, mesh.color.a));
        painter_.image(label->texture, x - w * 0.5f, y - h * 0.5f, w, h, label->u0, label->v0, label->u1, label->v1,
                       mesh.color);
    }
}

bool UiDrawer::underPanel(const UiLayout& layout, float x, float y, float w, float h) {
    for (const UiNode& node : layout.nodes()) {
        if (node.rect->background.a < UiLayout::kBackdropAlpha) continue;
        const UiBox& b = node.box;
        if (x < b.x + b.w && x + w > b.x && y < b.y + b.h && y + h > b.y) return true;
    }
    return false;
}

void UiDrawer::drawNode(const UiNode& node) {
    const UiBox& b = node.box;
    const UIRect& rect = *node.rect;
    drawingObject_ = node.object;
    // Panels get soft corners; the name field and images a smaller rounding, like a button.
    const float radius = node.field || node.image ? std::min(b.w, b.h) * 0.25f
                         : rect.background.a > 0.0f ? std::min(14.0f * scale_, std::min(b.w, b.h) * 0.5f)
                                                    : std::min(b.w, b.h) * 0.3f;
    if (rect.shadow) {
        const float off = std::max(1.0f, 2.5f * scale_);
        painter_.rect(b.x + off, b.y - off, b.w, b.h, kRowShadow, radius);
    }
    if (rect.background.a > 0.0f) painter_.rect(b.x, b.y, b.w, b.h, rect.background, radius);
    if (node.image) {
        const float fill = std::clamp(node.image->fillAmount, 0.0f, 1.0f);
        painter_.rect(b.x, b.y, b.w * fill, b.h, node.image->color, radius);
    }
    if (rect.border.a > 0.0f && rect.borderWidth > 0.0f)
        painter_.frame(b.x, b.y, b.w, b.h, rect.border, radius, std::max(1.0f, rect.borderWidth * scale_));
    if (node.button) drawButton(node);
    if (node.field) drawField(node);
    if (node.text) {
        const UIText& t = *node.text;
        // Names shrink as far as they must: down to a sixth, which a 40-letter name in the
        // results row needs.
        const float authored = t.fontSize * scale_;
        const float size = t.heightShare > 0.0f ? std::min(b.h * t.heightShare, authored) : authored;
        const float minShrink = t.shrinkToFit ? 0.15f : LabelCache::kMinShrink;
        if (t.twoLines)
            drawTwoLines(t, size, b, !node.onBackdrop, minShrink);
        else
            drawText(&t, t.text, size, b, t.align, t.color, !node.onBackdrop, 0.0f, minShrink);
    }
    if (node.textMesh) {
        const TextMesh& t = *node.textMesh;
        drawText(&t, t.text, b.h * 0.7f, b, TextAlign::Center, t.color, !node.onBackdrop, 0.0f);
    }
}

void UiDrawer::drawButton(const UiNode& node) {
    const UiBox& b = node.box;
    const UIButton& button = *node.button;
    const bool over = state_->pointerKnown && b.contains(state_->pointerX, state_->pointerY);
    Color body = button.color;
    if (state_->pressedButton == &button && over)
        body = mix(body, Color{0, 0, 0, 1}, kPressDarken);
    else if (over)
        body = mix(body, Color{1, 1, 1, 1}, kHoverLighten);
    painter_.rect(b.x, b.y, b.w, b.h, body, std::min(b.w, b.h) * 0.3f);
    // One size for every button of a height, so neighbours match; only a long label shrinks.
    const float size = std::min(b.h * UIButton::kLabelHeightShare, UIButton::kLabelSize * scale_);
    // Padding by the shorter side: a button taller than wide keeps room for its label.
    drawText(&button, button.label, size, b, TextAlign::Center, Color{1, 1, 1, 1}, false, std::min(b.w, b.h) * 0.15f);
}

float UiDrawer::fieldTextX(float boxX, float boxW, float clipX0, float clipX1, float total, float caret,
                           float previous) {
    if (total <= clipX1 - clipX0) return std::round(boxX + (boxW - total) * 0.5f);
    const float left = clipX0 + 2.0f, right = clipX1 - 2.0f;
    float x = std::isnan(previous) ? right - total : previous;
    if (x + caret > right) x = right - caret;
    if (x + caret < left) x = left - caret;
    // No room left past either end of the text.
    x = std::min(std::max(x, right - total), left);
    return std::round(x);
}

void UiDrawer::drawField(const UiNode& node) {
    const UiBox& b = node.box;
    const UIInputField& field = *node.field;
    const bool focused = state_->focusedField == &field;
    if (!focused && scrolledField_ == &field) scrolledField_ = nullptr;  // a new edit starts at the end
    if (focused && !state_->drawFieldText) return;
    const std::string_view composing = focused ? state_->composition : std::string_view{};
    const int size = std::max(1, static_cast<int>(std::lround(std::min(b.h * 0.48f, 30.0f * scale_))));
    const float pad = b.h * 0.3f;
    const Clip clip{b.x + pad, b.x + b.w - pad};
    const float line = static_cast<float>(text_.lineHeight(size));
    const float y = std::round(b.y + (b.h - line) * 0.5f);
    if (focused) painter_.rect(b.x + pad * 0.5f, b.y, b.w - pad, std::max(2.0f, 2.0f * scale_), kAccent);

    if (field.text.empty() && composing.empty()) {
        if (!focused) {
            if (const Label* hint = labels_.get(&field, kPlaceholder, field.placeholder, size, static_cast<int>(clip.x1 - clip.x0)))
                drawLabel(*hint, std::round(b.x + (b.w - static_cast<float>(hint->width)) * 0.5f), y, clip, kHintInk);
            return;
        }
    }
    if (!focused) {
        // Read, not typed: laid out as any label, so a name too long for the field shrinks,
        // and is then shortened, from its start.
        drawText(&field, field.text, static_cast<float>(size), b, TextAlign::Center, Color{1, 1, 1, 1}, false, pad);
        return;
    }
    const Label* text = labels_.get(&field, kMain, field.text, size);
    const Label* comp = labels_.get(&field, kComposition, composing, size);
    const float tw = text ? static_cast<float>(text->width) : 0.0f;
    const float cw = comp ? static_cast<float>(comp->width) : 0.0f;
    const float total = tw + cw;
    // Inside the text the caret stands after its prefix; the composition goes at the end.
    float before = total;
    if (state_->caret < field.text.size() && composing.empty()) {
        // Measured once per text, caret and size, so a blinking caret costs nothing.
        if (caretText_ != field.text || caretBytes_ != state_->caret || caretSize_ != size) {
            caretText_ = field.text;
            caretBytes_ = state_->caret;
            caretSize_ = size;
            int w = 0, h = 0;
            caretWidth_ = caretBytes_ == 0 ? 0.0f
                          : text_.measure(std::string_view(caretText_).substr(0, caretBytes_), size, w, h)
                              ? static_cast<float>(w)
                              : -1.0f;
        }
        if (caretWidth_ >= 0.0f) before = caretWidth_;
    }
    // The view moves only as far as the caret asks, so after Home the typing stays in sight.
    const float x = fieldTextX(b.x, b.w, clip.x0, clip.x1, total, before,
                               scrolledField_ == &field ? scrolledX_ : std::numeric_limits<float>::quiet_NaN());
    scrolledField_ = &field;
    scrolledX_ = x;
    const Color ink{1, 1, 1, 1};
    if (text) drawLabel(*text, x, y, clip, ink);
    if (comp) {
        drawLabel(*comp, x + tw, y, clip, ink);
        const float x0 = std::max(x + tw, clip.x0), x1 = std::min(x + total, clip.x1);
        painter_.rect(x0, y + line * 0.12f, x1 - x0, std::max(1.0f, 1.5f * scale_), ink);
    }
    if (state_->caretVisible) {
        const float cx = std::min(std::max(x + before + 1.0f, clip.x0), clip.x1);
        painter_.rect(cx, y + line * 0.15f, std::max(1.0f, 2.0f * scale_), line * 0.72f, ink);
    }
}

void UiDrawer::drawText(const void* owner, const std::string& text, float pixelSize, const UiBox& box,
                        TextAlign align, Color color, bool shadow, float pad, float minShrink) {
    if (text.empty() || color.a <= 0.0f) return;
    // A line is about 1.17 em tall; keep it within the box.
    const float size = std::min(std::max(pixelSize, minText_), box.h * 0.92f);
    DrawnText d;
    if (drawLine(owner, kMain, text, size, box, align, color, shadow, pad, minShrink, d) &&
        drawn_.size() < drawn_.capacity())
        drawn_.push_back(d);
}

void UiDrawer::drawTwoLines(const UIText& t, float pixelSize, const UiBox& box, bool shadow, float minShrink) {
    const std::string& text = t.text;
    if (text.empty() || t.color.a <= 0.0f) return;
    const float size = std::min(std::max(pixelSize, minText_), box.h * 0.92f);
    const float half = std::min(std::max(pixelSize, minText_), box.h * 0.5f * 0.92f);
    const int px = static_cast<int>(std::lround(size));
    if (brokenOwner_ != &t || brokenSize_ != px || brokenText_ != text) {
        brokenOwner_ = &t;
        brokenSize_ = px;
        brokenText_ = text;
        breakAt_ = 0;
        int w = 0, h = 0;
        // Two lines only where one would shrink past the mark and the halves draw it larger.
        if (text_.measure(text, px, w, h) && static_cast<float>(w) * UIText::kTwoLinesBelow > box.w &&
            half > size * box.w / static_cast<float>(w)) {
            const std::size_t middle = text.size() / 2;
            auto distance = [middle](std::size_t i) { return i > middle ? i - middle : middle - i; };
            for (std::size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
                if (i > 0 && i + 1 < text.size() && (breakAt_ == 0 || distance(i) < distance(breakAt_))) breakAt_ = i;
        }
    }
    if (breakAt_ == 0) return drawText(&t, text, pixelSize, box, t.align, t.color, shadow, 0.0f, minShrink);
    const std::string_view all(text);
    const UiBox upper{box.x, box.y + box.h * 0.5f, box.w, box.h * 0.5f}, lower{box.x, box.y, box.w, box.h * 0.5f};
    DrawnText a, b;
    const bool drewA = drawLine(&t, kUpperLine, all.substr(0, breakAt_), half, upper, t.align, t.color, shadow, 0.0f,
                                minShrink, a);
    const bool drewB = drawLine(&t, kLowerLine, all.substr(breakAt_ + 1), half, lower, t.align, t.color, shadow, 0.0f,
                                minShrink, b);
    if (!drewA || !drewB || drawn_.size() >= drawn_.capacity()) return;
    // One entry for the whole text, as a reader of the report sees one line of the game's.
    DrawnText d = a;
    d.text = all;
    d.room = UiBox{a.room.x, box.y, a.room.w, box.h};
    d.x = std::min(a.x, b.x);
    d.width = std::max(a.width, b.width);
    d.labelWidth = std::max(a.labelWidth, b.labelWidth);
    d.pixelSize = std::min(a.pixelSize, b.pixelSize);
    d.shortened = a.shortened || b.shortened || a.width + 0.5f < a.labelWidth || b.width + 0.5f < b.labelWidth;
    drawn_.push_back(d);
}

bool UiDrawer::drawLine(const void* owner, int slot, std::string_view text, float size, const UiBox& box,
                        TextAlign align, Color color, bool shadow, float pad, float minShrink, DrawnText& out) {
    const float room = box.w - 2.0f * pad;
    if (size < 1.0f || room < 1.0f) return false;
    const Label* label =
        labels_.get(owner, slot, text, static_cast<int>(std::lround(size)), static_cast<int>(room), minShrink);
    if (!label) return false;
    smallest_ = smallest_ == 0 ? label->pixelSize : std::min(smallest_, label->pixelSize);
    const float w = static_cast<float>(label->width), h = static_cast<float>(label->height);
    float x = box.x + pad;
    // Too long even when shrunk: start-aligned and cut, so the beginning reads.
    if (w <= room) {
        if (align == TextAlign::Center) x = box.x + (box.w - w) * 0.5f;
        if (align == TextAlign::Right) x = box.x + box.w - pad - w;
    }
    const float y = box.y + (box.h - h) * 0.5f;
    const Clip clip{box.x + pad, box.x + box.w - pad};
    // Dark ink stands on a light row by itself; a dark shadow would only blur it.
    drawShadowed(*label, std::round(x), std::round(y), clip, color, shadow && relativeLuminance(color) > 0.2f);
    const float x0 = std::max(std::round(x), clip.x0), x1 = std::min(std::round(x) + w, clip.x1);
    out = {drawingObject_, text, UiBox{clip.x0, box.y, clip.x1 - clip.x0, box.h}, x0, std::max(0.0f, x1 - x0), w,
           label->pixelSize, label->shortened};
    return true;
}

void UiDrawer::writeDrawnTexts(std::ostream& out) const {
    for (const DrawnText& d : drawn_) {
        nlohmann::json line;
        line["object"] = d.object ? d.object->name() : std::string();
        line["text"] = std::string(d.text);
        line["room"] = {d.room.x, d.room.y, d.room.w, d.room.h};
        line["drawn"] = {d.x, d.width};
        line["label"] = d.labelWidth;
        line["px"] = d.pixelSize;
        line["whole"] = !d.shortened && d.width + 0.5f >= d.labelWidth;
        // Replace what is not text, so a stray byte in a name cannot stop the dump.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
}

void UiDrawer::drawShadowed(const Label& label, float x, float y, Clip clip, Color color, bool shadow) {
    if (shadow) {
        const float off = std::max(1.0f, std::round(static_cast<float>(label.pixelSize) * 0.05f));
        drawLabel(label, x + off, y - off, {clip.x0 + off, clip.x1 + off}, withAlpha(kShadow, color.a));
    }
    drawLabel(label, x, y, clip, color);
}

void UiDrawer::drawLabel(const Label& label, float x, float y, Clip clip, Color color) {
    const float w = static_cast<float>(label.width), h = static_cast<float>(label.height);
    const float x0 = std::max(x, clip.x0), x1 = std::min(x + w, clip.x1);
    if (x1 <= x0) return;
    const float du = label.u1 - label.u0;
    painter_.image(label.texture, x0, y, x1 - x0, h, label.u0 + (x0 - x) / w * du, label.v0, label.u0 + (x1 - x) / w * du,
                   label.v1, color);
}

}  // namespace hl
