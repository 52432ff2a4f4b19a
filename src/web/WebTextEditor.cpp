#include "web/WebTextEditor.h"

#include <algorithm>
#include <cmath>

#include "platform/UIInputField.h"
#include "web/WebBridge.h"

namespace hl {

void WebTextEditor::beginEditing(const UiBox& box, const ViewInfo& view, const UIInputField& field) {
    const float ratio = view.pixelRatio() > 0.0f ? view.pixelRatio() : 1.0f;
    const float x = box.x / ratio, w = box.w / ratio, h = box.h / ratio;
    const float y = static_cast<float>(view.windowHeight) - (box.y + box.h) / ratio;
    const float fontPx = std::max(12.0f, std::round(h * 0.48f));
    hlweb_edit_begin(x, y, w, h, fontPx, field.text.c_str(), static_cast<int>(field.maxLength));
}

void WebTextEditor::endEditing() { hlweb_edit_end(); }

void WebTextEditor::poll(UiInput& ui) {
    if (!ui.isEditing()) return;
    int ended = 0;
    char* typed = hlweb_edit_poll(&ended);
    if (hasWebString(typed)) ui.replaceText(takeWebString(typed));
    if (ended) ui.editKey(ended == 2 ? UiInput::EditKey::Escape : UiInput::EditKey::Enter);
}

}  // namespace hl
