#pragma once
// The scene: owns every object, runs the frame loop and the routines, and hands components the
// frame's time, pointer and random generator. One thread runs all of it.
//
// Start-up: build objects, then begin(): every component of an active object wakes (in scene
// order), then every one starts, including objects created while starting. Then each
// runFrame() does, in this order:
//   1. advance game time by the frame's delta time (never clamped) and the real-time clock;
//   2. take the pointer sample;
//   3. start components that have not started (objects created or activated since);
//   4. update every component whose object is active in the hierarchy, in scene order;
//   5. resume routines waiting for the next frame or whose wait of n seconds is over;
//      advance tweens;
//   6. draw (the backend's hook);
//   7. resume routines waiting for the end of the frame; destroy what was marked destroyed.
// Objects created during a frame wake at creation and join the updates in the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BoxCollider.h"
#include "platform/GameObject.h"
#include "platform/Pointer.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "platform/Tweens.h"

namespace hl {

class Log;
class KeyValueStore;
class Browser;
class PrimaryAdNetwork;
class SecondaryAdNetwork;
class AnalyticsClient;
class NotificationScheduler;
class PushClient;
struct ServiceSettings;

// What the outside world supplies to a scene. Pointers are borrowed and must outlive it.
// The service clients are optional: a null client means the service is absent, and the
// components that use it leave things as they are.
struct SceneServices {
    Log* log = nullptr;            // required
    KeyValueStore* store = nullptr;  // required
    std::uint64_t seed = 1;
    Browser* browser = nullptr;
    PrimaryAdNetwork* primaryAds = nullptr;
    SecondaryAdNetwork* secondaryAds = nullptr;
    AnalyticsClient* analytics = nullptr;
    NotificationScheduler* notifications = nullptr;
    PushClient* push = nullptr;
    const ServiceSettings* settings = nullptr;  // null: every identifier and address empty
    // The user's number format, for numbers shown to the player. The headless runs keep the
    // point so their output is the same on every machine.
    std::string decimalSeparator = ".";
};

// One frame's input from the backend.
struct FrameInput {
    float deltaTime = 1.0f / 60.0f;
    float realDeltaTime = 1.0f / 60.0f;
    Pointer pointer;
};

class Scene {
public:
    explicit Scene(SceneServices services);
    // Destroys every object; each component's onDestroy runs, roots in creation order.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new empty object at the origin, as a root or as the last child of `parent`.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Copies `original` with its whole subtree and components, as a new root at the same
    // world position (or as the last child of `parent`). References among the copied
    // components that point into the subtree are redirected to the copies. In a begun scene
    // the copy's components wake inside this call if the copy is active.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Marks the object and its subtree destroyed at once: their routines and tweens stop, and
    // they get no more updates or ray hits. They leave the scene, and their components'
    // onDestroy runs, at the end of the current frame (or of begin(), or of the next frame
    // when called between frames), so pointers held during a frame stay valid.
    void destroy(GameObject& object);
    // Puts `copy`, made earlier by instantiate(original) and of the same shape still (the same
    // number of children at every level), back as instantiate() left it, as far as objects go:
    // every object's active flag and local transform come from the original (the root's from
    // its world place when the original has a parent and the copy none, as instantiate does),
    // and the subtree's tweens and routines stop. Components keep their fields and are not woken
    // or started again: the caller resets what it changed. Activating the root wakes what has
    // never been awake. For reusing an object instead of copying it anew; allocates nothing.
    // Returns false, changing nothing, when the shapes differ or either one is destroyed.
    bool rearm(const GameObject& original, GameObject& copy);
    // First object in creation order with this name, active or not, not destroyed; or nullptr.
    GameObject* find(std::string_view name) const;

    void begin();
    bool hasBegun() const { return begun_; }
    void runFrame(const FrameInput& input);
    // Called at step 6 of every frame; the desktop backend draws here.
    void setDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }

    const Time& time() const { return time_; }
    const Pointer& pointer() const { return pointer_; }
    Random& random() { return random_; }
    Log& log() const { return *services_.log; }
    KeyValueStore& store() const { return *services_.store; }
    // The optional service clients; null when absent.
    const SceneServices& services() const { return services_; }
    Tweens& tweens() { return tweens_; }

    // The object whose position is the main camera's; set by the scene's author.
    GameObject* mainCamera() const { return mainCamera_; }
    void setMainCamera(GameObject* camera) { mainCamera_ = camera; }
    // Window size in pixels; the backend keeps it current.
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }

    // Casts a ray from `origin` straight down, unlimited in length, against the box colliders
    // of active objects. Returns the first box whose top lies at or below the origin and
    // whose footprint holds the origin's x and z; a ray that starts inside a box ignores it.
    std::optional<RayHit> raycastDown(Vec3 origin) const;

    // Every object in scene order (roots in creation order, depth-first), for backends.
    const std::vector<GameObject*>& objectsInOrder();

    // Routine plumbing for Component; not for game code.
    void startRoutine(Component& owner, std::string_view name, Routine routine);
    void stopRoutines(const Component& owner, std::string_view name);
    bool isRoutineRunning(const Component& owner, std::string_view name) const;
    std::size_t routineCount() const;
    void registerCollider(BoxCollider* collider);
    void unregisterCollider(BoxCollider* collider);

private:
    friend class GameObject;
    struct RoutineEntry;

    void wakeSubtree(GameObject& object);
    void runStartPass();
    void resumeWaiting(bool endOfFrame);
    void resume(std::size_t index);
    void stopEntry(RoutineEntry& entry);
    void sweepRoutines();
    static std::unique_ptr<RoutineEntry> newRoutineEntry();
    void flushDestroyed();
    void rebuildOrder();
    void destroyNow(GameObject& object);
    void rearmSubtree(const GameObject& original, GameObject& copy);
    GameObject& copySubtree(const GameObject& original, GameObject* parent, class CopyMap& map);

    SceneServices services_;
    Random random_;
    Time time_;
    // The real-time clock's sum: a float one would stop once a frame's step fell below half its
    // spacing (1/144 s steps after about 36 hours); the float in time_ is only its reading.
    double realtime_ = 0.0;
    Pointer pointer_;
    Tweens tweens_;
    GameObject* mainCamera_ = nullptr;
    Vec2 screenSize_{1280.0f, 720.0f};
    std::function<void()> drawHook_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<GameObject*> order_;                     // scene order, rebuilt on change
    std::vector<Component*> updateList_;                 // components with an update, in scene order
    std::vector<Component*> unstarted_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<BoxCollider*> colliders_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    // Finished entries, names' room kept, for routines started later.
    static constexpr std::size_t kSpareRoutines = 16;
    static constexpr std::size_t kRoutineNameRoom = 48;
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines_;
    // Reused work lists, one per operation, so walking a subtree allocates nothing.
    std::vector<GameObject*> scratchCopy_, scratchDestroy_, scratchOrder_, scratchDoomed_;
    bool orderDirty_ = true;
    bool begun_ = false;
    bool inFrame_ = false;
    bool inDestroy_ = false;
};

}  // namespace hl
