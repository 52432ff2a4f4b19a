/*
 * Flattens the scene tree into a list of placed boxes in one pass, then answers point and object
 * queries from that list. build() carries each ancestor's box, visibility and backdrop down on a
 * stack. hit() and find() see what the last build() left, and the nodes they return live in its
 * vector, so the next build() invalidates them.
 */
#include "frontend/UiLayout.h"

#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIInputField.h"
#include "platform/UIRect.h"
#include "platform/UIText.h"

namespace hl {

UiLayout::UiLayout() {
    // Room for a full scene, so building each frame allocates nothing.
    nodes_.reserve(256);
    worldLabels_.reserve(32);
    stack_.reserve(64);
}

void UiLayout::build(Scene& scene, float width, float height) {
    nodes_.clear();
    worldLabels_.clear();
    stack_.clear();
    const UiBox screen{0.0f, 0.0f, width, height};
    // Held at 800 wide, a height falling from 1200 to 500 keeps the narrow shape; a new width
    // decides again. The initial width of -1 makes the first build decide even when held.
    if (!held_ || width != shapeWidth_) {
        wide_ = width > height;
        shapeWidth_ = width;
    }
    const bool wide = wide_;
    // With A holding B and D, and B holding C, reaching D pops C and B and leaves A on top. A root
    // has no parent and empties the stack.
    for (GameObject* object : scene.objectsInOrder()) {
        // Scene order is depth-first, so the parent's frame is on the stack under its
        // earlier siblings' subtrees.
        while (!stack_.empty() && stack_.back().object != object->parent()) stack_.pop_back();
        const bool parentVisible = stack_.empty() || stack_.back().visible;
        const UiBox parentBox = stack_.empty() ? screen : stack_.back().box;
        const bool parentBackdrop = !stack_.empty() && stack_.back().onBackdrop;
        const bool visible = parentVisible && object->activeSelf() && !object->isDestroyed();
        const UIRect* rect = visible ? object->getComponent<UIRect>() : nullptr;
        // Without a UIRect an object passes its parent's box on unchanged to its children.
        UiBox box = parentBox;
        if (rect) {
            const bool w = wide && rect->hasWide;
            const float rx = w ? rect->wideX : rect->x, ry = w ? rect->wideY : rect->y;
            const float rw = w ? rect->wideW : rect->w, rh = w ? rect->wideH : rect->h;
            // Shares of the parent: with a parent at x 100 and 400 wide, x 0.25 and w 0.5 give x
            // 200 and width 200.
            box = {parentBox.x + rx * parentBox.w, parentBox.y + ry * parentBox.h, rw * parentBox.w, rh * parentBox.h};
        }
        const bool backdrop = parentBackdrop || (rect && rect->background.a >= kBackdropAlpha);
        // Hidden objects are pushed too: their children must find them here to inherit the hidden
        // state, or they would be placed as roots.
        stack_.push_back({object, box, visible, backdrop});
        if (!visible) continue;
        if (rect) {
            UiNode node;
            node.object = object;
            node.rect = rect;
            node.box = box;
            node.text = object->getComponent<UIText>();
            node.image = object->getComponent<UIImage>();
            node.button = object->getComponent<UIButton>();
            node.field = object->getComponent<UIInputField>();
            node.textMesh = object->getComponent<TextMesh>();
            node.onBackdrop = parentBackdrop;
            nodes_.push_back(node);
        } else if (TextMesh* mesh = object->getComponent<TextMesh>()) {
            worldLabels_.push_back({mesh, object->position()});
        }
    }
}

const UiNode* UiLayout::hit(float x, float y) const {
    // Backwards, since later nodes draw on top. A node that takes no press, such as a plain
    // caption, is passed over, so the button beneath it still gets the press.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->box.contains(x, y)) continue;
        if (it->button || it->field) return &*it;
        if (it->rect->background.a >= kBackdropAlpha && !it->rect->letsPressesThrough) return &*it;
    }
    return nullptr;
}

// Compares addresses without reading through `object`.
const UiNode* UiLayout::find(const GameObject* object) const {
    for (const UiNode& node : nodes_)
        if (node.object == object) return &node;
    return nullptr;
}

}  // namespace hl
