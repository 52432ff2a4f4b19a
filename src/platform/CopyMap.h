#pragma once
// While an object is copied: maps each object and component of the original subtree to its
// copy. Anything outside the subtree maps to itself.
#include <type_traits>
#include <utility>
#include <vector>

namespace hl {

class GameObject;
class Component;

class CopyMap {
public:
    GameObject* map(GameObject* original) const;
    Component* map(Component* original) const;

    template <class T>
    void remap(T*& ref) const {
        if constexpr (std::is_base_of_v<Component, T>) {
            ref = static_cast<T*>(map(static_cast<Component*>(ref)));
        } else {
            static_assert(std::is_same_v<T, GameObject>, "only objects and components are remapped");
            ref = map(ref);
        }
    }

    void add(GameObject* original, GameObject* copy) { objects_.emplace_back(original, copy); }
    void add(Component* original, Component* copy) { components_.emplace_back(original, copy); }

private:
    std::vector<std::pair<GameObject*, GameObject*>> objects_;
    std::vector<std::pair<Component*, Component*>> components_;
};

}  // namespace hl
