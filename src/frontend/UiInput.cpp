#include "frontend/UiInput.h"

#include <algorithm>

#include "frontend/Utf8Edit.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"

namespace hl {

bool UiInput::press(float x, float y, const ViewInfo& view) {
    pointerX_ = x, pointerY_ = y, pointerKnown_ = true;
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    const UiNode* node = layout_.hit(x, y);
    if (isEditing() && (!node || node->object != focusedObject_)) endEditing();
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
    captured_ = node != nullptr;
    if (!node) return false;
    if (node->button) {
        if (ready(node->object)) {  // else the press is the UI's, and nothing
            pressedButton_ = node->button;
            pressedObject_ = node->object;
        }
    } else if (node->field) {
        focus(*node, view);
    }
    return true;
}

bool UiInput::release(float x, float y, const ViewInfo& view) {
    pointerX_ = x, pointerY_ = y;
    if (!captured_) return false;
    captured_ = false;
    const GameObject* pressed = pressedObject_;
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
    if (!pressed) return true;
    // Look the button up afresh: the press may have changed the screen, and only a button
    // that is still shown under the pointer is clicked.
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    const UiNode* node = layout_.hit(x, y);
    if (node && node->object == pressed && node->button) click(*node->button);
    return true;
}

void UiInput::click(const UIButton& button) {
    button.click();
    if (clickListener_) clickListener_();
}

bool UiInput::pressMarked(const ViewInfo& view, bool cancel) {
    if (isEditing()) return false;
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    // The topmost shown button so marked that a press on it would reach: the offer's over the
    // match, but none under a full-screen ad, where only the ad's own Close takes a press.
    for (auto it = layout_.nodes().rbegin(); it != layout_.nodes().rend(); ++it) {
        if (!it->button || !(cancel ? it->button->isCancel : it->button->isMain)) continue;
        const UiBox& b = it->box;
        if (layout_.hit(b.x + b.w * 0.5f, b.y + b.h * 0.5f) != &*it) continue;
        if (!ready(it->object)) return false;
        click(*it->button);
        return true;
    }
    return false;
}

void UiInput::cancel() {
    captured_ = false;
    pressedButton_ = nullptr;
    pressedObject_ = nullptr;
}

void UiInput::hover(float x, float y) {
    pointerX_ = x, pointerY_ = y;
    pointerKnown_ = true;
}

void UiInput::focus(const UiNode& node, const ViewInfo& view) {
    if (focusedObject_ == node.object) return;
    focusedObject_ = node.object;
    focusedField_ = node.field;
    composition_.clear();
    // A stored name may hold bytes that are not text; editing starts from clean text.
    std::string clean = Utf8Edit::sanitize(focusedField_->text);
    if (clean != focusedField_->text) focusedField_->text = std::move(clean);
    textAtFocus_ = focusedField_->text;
    caret_ = focusedField_->text.size();
    editorBox_ = node.box;
    layout_.holdShape(true);
    if (editor_) editor_->beginEditing(node.box, view, *focusedField_);
}

void UiInput::dropFocus() {
    focusedObject_ = nullptr;
    focusedField_ = nullptr;
    composition_.clear();
    layout_.holdShape(false);
    if (editor_) editor_->endEditing();
}

void UiInput::endEditing() {
    if (!isEditing()) return;
    UIInputField* field = focusedField_;
    dropFocus();
    if (field->onEndEdit) field->onEndEdit();
}

bool UiInput::ready(const GameObject* button) const {
    if (settle_ <= 0.0f) return true;
    for (std::size_t i = 0; i < shownCount_; ++i)
        if (shown_[i].object == button) return now_ - shown_[i].since >= settle_;
    return shownOverflow_;  // not in the last frame's layout: it has only just appeared
}

void UiInput::noteShownButtons(const UiLayout& layout) {
    shownBefore_ = shown_;
    const std::size_t before = shownCount_;
    shownCount_ = 0;
    shownOverflow_ = false;
    for (const UiNode& n : layout.nodes()) {
        if (!n.button) continue;
        // Under a full-screen ad or the pause screen a button is not in view: it settles
        // afresh once what covered it goes.
        if (layout.hit(n.box.x + n.box.w * 0.5f, n.box.y + n.box.h * 0.5f) != &n) continue;
        if (shownCount_ == kMaxShown) {
            shownOverflow_ = true;
            break;
        }
        double since = now_;
        for (std::size_t i = 0; i < before; ++i)
            if (shownBefore_[i].object == n.object) since = shownBefore_[i].since;
        shown_[shownCount_++] = {n.object, since};
    }
}

void UiInput::validate(const UiLayout& layout, const ViewInfo& view) {
    noteShownButtons(layout);
    if (!isEditing()) return;
    if (const UiNode* node = layout.find(focusedObject_)) {
        const UiBox& b = node->box;
        if (b.x != editorBox_.x || b.y != editorBox_.y || b.w != editorBox_.w || b.h != editorBox_.h) {
            editorBox_ = b;
            if (editor_) editor_->moveEditor(b, view, *focusedField_);
        }
        return;
    }
    // Hidden, not necessarily gone: only a field still in the scene gets its onEndEdit.
    const auto& objects = scene_.objectsInOrder();
    const bool alive = std::find(objects.begin(), objects.end(), focusedObject_) != objects.end() &&
                       !focusedObject_->isDestroyed();
    if (alive)
        endEditing();
    else
        dropFocus();
}

void UiInput::typeText(std::string_view text) {
    if (!isEditing()) return;
    composition_.clear();
    Utf8Edit::insertWithLimit(focusedField_->text, caret_, text, focusedField_->maxLength);
}

void UiInput::compose(std::string_view text) {
    if (!isEditing()) return;
    composition_ = Utf8Edit::sanitize(text);
}

void UiInput::editKey(EditKey key) {
    // While the input method composes, keys belong to it.
    if (!isEditing() || composing()) return;
    std::string& text = focusedField_->text;
    // The field's text may have been set from outside since the last key.
    caret_ = std::min(caret_, text.size());
    switch (key) {
    case EditKey::Backspace: Utf8Edit::eraseBefore(text, caret_); break;
    case EditKey::Delete: Utf8Edit::eraseAfter(text, caret_); break;
    case EditKey::Left: caret_ = Utf8Edit::previousBoundary(text, caret_); break;
    case EditKey::Right: caret_ = Utf8Edit::nextBoundary(text, caret_); break;
    case EditKey::Home: caret_ = 0; break;
    case EditKey::End: caret_ = text.size(); break;
    case EditKey::Escape:
        // A cancelled edit changes nothing: no end-of-edit, so nothing is stored.
        text = textAtFocus_;
        dropFocus();
        break;
    case EditKey::Enter: endEditing(); break;
    }
}

void UiInput::paste(std::string_view clipboard) {
    if (!isEditing() || composing()) return;
    Utf8Edit::insertWithLimit(focusedField_->text, caret_, Utf8Edit::firstLine(clipboard), focusedField_->maxLength);
}

void UiInput::replaceText(std::string_view text) {
    if (!isEditing()) return;
    // A host editor's limit may count UTF-16 units; the field's counts code points, and wins.
    std::string value;
    Utf8Edit::appendWithLimit(value, Utf8Edit::firstLine(text), focusedField_->maxLength);
    focusedField_->text = std::move(value);
    caret_ = focusedField_->text.size();
}

}  // namespace hl
