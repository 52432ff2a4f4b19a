#pragma once
// Where every visible widget of the scene sits this frame, in framebuffer pixels (origin
// bottom-left, y up, as UIRect's shares are). Built by walking the scene in order, each UIRect
// placed inside its parent's rectangle (a root inside the whole framebuffer); hidden objects
// and everything under them are left out. Pure layout: no GL, no SDL, so tests can use it.
//
// Holds borrowed pointers into the scene, valid until the scene next changes its objects;
// rebuild before use in each frame or event.
#include <vector>

#include "platform/Scene.h"

namespace hl {

class TextMesh;
class UIButton;
class UIImage;
class UIInputField;
class UIRect;
class UIText;

struct UiBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// One visible object with a UIRect, in drawing order (later ones on top).
struct UiNode {
    GameObject* object = nullptr;
    const UIRect* rect = nullptr;
    UiBox box;
    UIText* text = nullptr;
    UIImage* image = nullptr;
    UIButton* button = nullptr;
    UIInputField* field = nullptr;
    TextMesh* textMesh = nullptr;  // shown as UI text in `box`
    // Something under this node (or the node itself) has an opaque-looking background, so
    // text here needs no shadow to stand out from the world.
    bool onBackdrop = false;
};

// A text-mesh label standing in the world, drawn facing the camera.
struct WorldLabel {
    TextMesh* textMesh = nullptr;
    Vec3 position;
};

class UiLayout {
public:
    UiLayout();
    void build(Scene& scene, float width, float height);

    // Whether the last build took the wide rectangles (a screen wider than high).
    bool wide() const { return wide_; }
    // While held, builds keep the shape the last one had as long as the width stays: a phone
    // keyboard that shortens the page under the name field must not turn the menu sideways,
    // but a turn of the phone, which changes the width, still does.
    void holdShape(bool hold) { held_ = hold; }

    const std::vector<UiNode>& nodes() const { return nodes_; }
    const std::vector<WorldLabel>& worldLabels() const { return worldLabels_; }
    // The topmost node at the point that takes a press: a button, a text field, or a panel
    // drawing a background that does not let presses through. Null when the press falls on
    // nothing but the world.
    const UiNode* hit(float x, float y) const;
    // The node of this object if it is visible, else null.
    const UiNode* find(const GameObject* object) const;

    // Backgrounds at least this opaque count as a panel for presses and text shadows.
    static constexpr float kBackdropAlpha = 0.3f;

private:
    struct Frame {
        const GameObject* object;
        UiBox box;
        bool visible;
        bool onBackdrop;
    };
    std::vector<UiNode> nodes_;
    std::vector<WorldLabel> worldLabels_;
    std::vector<Frame> stack_;
    bool wide_ = false;
    bool held_ = false;
    float shapeWidth_ = -1.0f;  // the width wide_ was decided at
};

}  // namespace hl
