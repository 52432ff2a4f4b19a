#include "web/WebTextEditor.h"

#include <algorithm>
#include <cmath>

#include "platform/UIInputField.h"
#include "web/WebBridge.h"

namespace hl {

namespace {

// The field's box (framebuffer pixels, y up) as CSS pixels from the canvas's top-left corner.
struct CssBox {
    float x, y, w, h, fontPx;
};

CssBox toCss(const UiBox& box, const ViewInfo& view) {
    const float ratio = view.pixelRatio() > 0.0f ? view.pixelRatio() : 1.0f;
    const float h = box.h / ratio;
    return {box.x / ratio, static_cast<float>(view.windowHeight) - (box.y + box.h) / ratio, box.w / ratio, h,
            std::max(12.0f, std::round(h * 0.48f))};
}

}  // namespace

void WebTextEditor::beginEditing(const UiBox& box, const ViewInfo& view, const UIInputField& field) {
    const CssBox c = toCss(box, view);
    hlweb_edit_begin(c.x, c.y, c.w, c.h, c.fontPx, field.text.c_str(), field.placeholder.c_str(),
                     static_cast<int>(field.maxLength));
}

// Only moved: the text, the caret and any composition stay as the player left them.
void WebTextEditor::moveEditor(const UiBox& box, const ViewInfo& view, const UIInputField&) {
    const CssBox c = toCss(box, view);
    hlweb_edit_place(c.x, c.y, c.w, c.h, c.fontPx);
}

void WebTextEditor::endEditing() { hlweb_edit_end(); }

void WebTextEditor::poll(UiInput& ui) {
    if (!ui.isEditing()) return;
    int ended = 0;
    char* typed = hlweb_edit_poll(&ended);
    if (hasWebString(typed)) ui.replaceText(takeWebString(typed));
    if (ended) ui.editKey(ended == 2 ? UiInput::EditKey::Escape : UiInput::EditKey::Enter);
}

void WebTextEditor::hide(UiInput& ui) {
    poll(ui);
    if (ui.isEditing()) hlweb_edit_hide();
}

void WebTextEditor::show(const UiInput& ui) {
    if (ui.isEditing()) hlweb_edit_show();
}

}  // namespace hl
