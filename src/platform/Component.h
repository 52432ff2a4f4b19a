#pragma once
// A component: behaviour and data attached to one GameObject.
//
// Lifecycle hooks, each called by the scene on the main loop, in this order:
//   awake      once, when the object is first active in a begun scene (at scene begin, at
//              creation, or at the activation that first makes it active). Every component of
//              the initial scene wakes before any starts.
//   start      once, before the component's first update (at scene begin for the initial
//              scene, otherwise at the start of the next frame).
//   update     every frame while the object is active in the hierarchy, in scene order
//              (roots in creation order, each followed depth-first by its children).
//   onDestroy  once, when the object is destroyed or the scene is torn down.
// Hooks must not delete objects directly; use Scene::destroy, which takes effect at the end
// of the frame.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/Routine.h"

namespace hl {

class GameObject;
class Scene;
class CopyMap;
struct Time;
struct Pointer;
class Random;

class Component {
public:
    Component() = default;
    // Copies carry the field values of derived classes, never the lifecycle bookkeeping.
    Component(const Component&) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDestroy() {}
    // False when the class keeps the empty update() above: the scene then leaves it out of the
    // frame's update pass, which most components (widgets, colliders, canvases) never need.
    virtual bool updates() const { return true; }

    // Copying an object copies its components with clone(); then remapReferences is called on
    // every copy so that pointers into the copied subtree can be redirected to the copies.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remapReferences(const CopyMap&) {}

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;
    const Time& time() const;
    const Pointer& pointer() const;
    Random& random() const;

    // Runs `routine` at once up to its first wait, then from the scene's frame loop.
    void startRoutine(std::string_view name, Routine routine);
    // Stops every running routine of that name on this component. Called from inside one of
    // those routines, that routine ends when its current step returns to the scheduler.
    void stopRoutines(std::string_view name);
    bool isRoutineRunning(std::string_view name) const;
    // Calls `fn` after `delay` seconds, then every `period` seconds; stopped by name.
    void startRepeating(std::string_view name, float delay, float period, std::function<void()> fn);

    bool hasStarted() const { return started_; }

    // A reference a component needs from the scene, and its name for the log.
    struct Needed {
        const void* pointer;
        const char* name;  // "ColorMap.instance", "myPlayerController"
    };
    // The one policy for the scene references and `instance` pointers a component needs: check
    // them once, at wake-up or start. All set: returns true, silently. Otherwise logs one line
    // naming the component, its object and every missing reference, and returns false; the
    // component keeps that answer and does nothing rather than dereference null later.
    bool requireReferences(std::string_view component, std::initializer_list<Needed> needed) const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

// Base for concrete components: supplies clone() through the derived copy constructor.
template <class Derived>
class Behaviour : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool updates() const override {
        return !std::is_same_v<decltype(&Derived::update), void (Component::*)()>;
    }
};

}  // namespace hl
