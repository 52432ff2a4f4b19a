#pragma once
// Endless tweens on scene objects, advanced once per frame by the scene.
#include <cstddef>
#include <vector>

namespace hl {

class GameObject;

class Tweens {
public:
    Tweens() { entries_.reserve(32); }
    // Moves the object's world height from where it is to `toY` over `seconds`, then back, in
    // endless yoyo loops with an ease-in-out curve. Removed when the object is destroyed.
    void moveYLoop(GameObject& object, float toY, float seconds);
    // Removes every tween of the object.
    void killFor(const GameObject* object);
    void update(float deltaTime);
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        GameObject* object;
        float fromY;
        float toY;
        float seconds;
        float elapsed;
    };
    std::vector<Entry> entries_;
};

}  // namespace hl
