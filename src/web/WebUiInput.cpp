#include "web/WebUiInput.h"

#include <algorithm>
#include <cmath>

#include "desktop/Utf8Edit.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"
#include "web/WebBridge.h"

namespace hl {

bool WebUiInput::press(float x, float y, const ViewInfo& view) {
    pointerX_ = x, pointerY_ = y, pointerKnown_ = true;
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    const UiNode* node = layout_.hit(x, y);
    if (isEditing() && (!node || node->object != focusedObject_)) endEditing();
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
    captured_ = node != nullptr;
    if (!node) return false;
    if (node->button) {
        pressedButton_ = node->button;
        pressedObject_ = node->object;
    } else if (node->field) {
        focus(*node, view);
    }
    return true;
}

bool WebUiInput::release(float x, float y, const ViewInfo& view) {
    pointerX_ = x, pointerY_ = y;
    if (!captured_) return false;
    captured_ = false;
    const GameObject* pressed = pressedObject_;
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
    if (!pressed) return true;
    // Look the button up afresh: the press may have changed the screen, and only a button
    // still shown under the pointer is clicked.
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    const UiNode* node = layout_.hit(x, y);
    if (node && node->object == pressed && node->button) node->button->click();
    return true;
}

void WebUiInput::hover(float x, float y) {
    pointerX_ = x, pointerY_ = y;
    pointerKnown_ = true;
}

void WebUiInput::focus(const UiNode& node, const ViewInfo& view) {
    if (focusedObject_ == node.object) return;
    focusedObject_ = node.object;
    focusedField_ = node.field;
    // A stored name may hold bytes that are not text; editing starts from clean text.
    std::string clean = Utf8Edit::sanitize(focusedField_->text);
    if (clean != focusedField_->text) focusedField_->text = std::move(clean);
    // Opened inside the press, so the browser lets it raise the phone's keyboard.
    placeEditor(node.box, view, true);
}

void WebUiInput::placeEditor(const UiBox& box, const ViewInfo& view, bool begin) {
    const float ratio = view.pixelRatio() > 0.0f ? view.pixelRatio() : 1.0f;
    const float x = box.x / ratio, w = box.w / ratio, h = box.h / ratio;
    const float y = static_cast<float>(view.windowHeight) - (box.y + box.h) / ratio;
    editorBox_ = box;
    const float fontPx = std::max(12.0f, std::round(h * 0.48f));
    if (!begin) {
        hlweb_edit_place(x, y, w, h, fontPx);
        return;
    }
    hlweb_edit_begin(x, y, w, h, fontPx, focusedField_->text.c_str(), focusedField_->placeholder.c_str(),
                     static_cast<int>(focusedField_->maxLength));
}

void WebUiInput::poll() {
    if (!isEditing()) return;
    int ended = 0;
    char* typed = hlweb_edit_poll(&ended);
    if (hasWebString(typed)) {
        const std::string text = takeWebString(typed);
        // The page's limit counts UTF-16 units; the field's counts code points, and wins.
        std::string value;
        Utf8Edit::appendWithLimit(value, Utf8Edit::firstLine(text), focusedField_->maxLength);
        focusedField_->text = std::move(value);
    }
    if (ended) endEditing();
}

void WebUiInput::endEditing() {
    if (!isEditing()) return;
    UIInputField* field = focusedField_;
    focusedObject_ = nullptr;
    focusedField_ = nullptr;
    hlweb_edit_end();
    if (field->onEndEdit) field->onEndEdit();
}

void WebUiInput::validate(const UiLayout& layout, const ViewInfo& view) {
    if (!isEditing()) return;
    if (const UiNode* node = layout.find(focusedObject_)) {
        const UiBox& b = node->box;
        if (b.x != editorBox_.x || b.y != editorBox_.y || b.w != editorBox_.w || b.h != editorBox_.h) {
            // The screen changed size under the editor: move it, keeping the text and the caret.
            placeEditor(b, view, false);
        }
        return;
    }
    // Hidden, not necessarily gone: only a field still in the scene gets its onEndEdit.
    const auto& objects = scene_.objectsInOrder();
    const bool alive = std::find(objects.begin(), objects.end(), focusedObject_) != objects.end() &&
                       !focusedObject_->isDestroyed();
    if (alive) {
        endEditing();
    } else {
        focusedObject_ = nullptr;
        focusedField_ = nullptr;
        hlweb_edit_end();
    }
}

UiDrawState WebUiInput::drawState() const {
    UiDrawState s;
    s.focusedField = focusedField_;
    s.pressedButton = pressedButton_;
    s.pointerKnown = pointerKnown_;
    s.pointerX = pointerX_;
    s.pointerY = pointerY_;
    // The page's input shows the text, the caret and any composition itself.
    s.drawFieldText = false;
    return s;
}

}  // namespace hl
