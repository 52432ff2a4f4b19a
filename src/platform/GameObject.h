#pragma once
// A scene object: name, active flag, transform relative to its parent, components.
// Objects are created, copied and destroyed through Scene, which owns them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Vec3.h"

namespace hl {

class Scene;
struct Affine;
struct TransformMath;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Scene& scene() const { return *scene_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // First child with that name, searched depth-first; nullptr if none.
    GameObject* findChild(std::string_view name) const;

    // An object is active in the hierarchy when it and all its ancestors are active. Inactive
    // objects get no updates, are not hit by ray casts and are not drawn.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    // Set once Scene::destroy was called on it or an ancestor.
    bool isDestroyed() const { return destroyed_; }

    // Transform. Local values are relative to the parent; angles are Euler degrees about x, y
    // and z, applied z first, then x, then y, and stored in [0, 360).
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    // Most objects sit at the root, where this is a copy; the frame asks it of them often.
    Vec3 position() const { return parent_ ? positionUnderParent() : localPosition_; }
    void setPosition(Vec3 world);
    // setPosition with only the world height changed, finding the parent's transform once.
    void setWorldY(float y);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 worldDegrees);
    // Product of the scales up the chain; exact for unrotated hierarchies.
    Vec3 lossyScale() const;
    // World position of a point given in this object's local space.
    Vec3 transformPoint(Vec3 local) const;

    // First component of type T on this object, or nullptr.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // First component of type T on this object or below it (depth-first), or nullptr.
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    // Adds a component. In a begun scene it wakes at once if the object is active.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend struct TransformMath;
    GameObject(Scene& scene, std::string name);
    Component& attach(std::unique_ptr<Component> component);
    Vec3 positionUnderParent() const;
    void placeUnder(const Affine& parentWorld, Vec3 world);

    Scene* scene_;
    std::string name_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    Vec3 localEuler_;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    bool active_ = true;
    bool destroyed_ = false;
    // The local rotation-and-scale matrix (and its inverse once asked for), with the angles and
    // scale it was made from: world positions of children need it every frame, and its sines
    // and cosines are most of their cost. Checked against the current values at each use.
    struct LinearCache {
        Vec3 euler;
        Vec3 scale;
        float linear[3][3];
        float inverse[3][3];
        bool valid = false;
        bool inverseKnown = false;
        bool invertible = false;
    };
    mutable LinearCache linear_;
};

}  // namespace hl
