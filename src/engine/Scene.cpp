#include "platform/Scene.h"

#include <algorithm>
#include <cmath>

#include "platform/CopyMap.h"

namespace hl {

// A wait of n seconds ends once n seconds have passed. Frame times arrive as floats, whose
// rounding (up to 6e-8 of each) can leave the sum just short of what a person counts: fifty
// frames of 0.02f come to 0.99999998 s. A relative tolerance well above that rounding lets them
// end a one-second wait, not fifty-one.
static constexpr double kWaitTolerance = 1e-6;

struct Scene::RoutineEntry {
    Component* owner = nullptr;
    std::string name;
    Routine::Handle handle;
    WaitKind wait = WaitKind::None;
    double waitStart = 0.0;
    float seconds = 0.0f;
    std::int64_t waitFrame = 0;
    bool running = false;  // its step is on the stack right now
    bool stopped = false;
};

Scene::Scene(SceneServices services) : services_(services), random_(services.seed) {
    objects_.reserve(256);
    order_.reserve(256);
    updateList_.reserve(512);
    unstarted_.reserve(64);
    pendingDestroy_.reserve(16);
    routines_.reserve(32);
    spareRoutines_.reserve(kSpareRoutines);
    for (auto* scratch : {&scratchCopy_, &scratchDestroy_, &scratchOrder_, &scratchDoomed_}) scratch->reserve(64);
}

Scene::~Scene() {
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    rebuildOrder();
    for (GameObject* o : order_)
        for (auto& c : o->components_)
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->onDestroy();
            }
    objects_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject& o = *objects_.back();
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    orderDirty_ = true;
    return o;
}

GameObject& Scene::copySubtree(const GameObject& original, GameObject* parent, CopyMap& map) {
    GameObject& copy = createObject(original.name_, parent);
    copy.active_ = original.active_;
    copy.localPosition_ = original.localPosition_;
    copy.localEuler_ = original.localEuler_;
    copy.localScale_ = original.localScale_;
    map.add(const_cast<GameObject*>(&original), &copy);
    for (const auto& c : original.components_) {
        std::unique_ptr<Component> clone = c->clone();
        clone->owner_ = &copy;
        map.add(c.get(), clone.get());
        copy.components_.push_back(std::move(clone));
    }
    for (std::size_t i = 0; i < original.children_.size(); ++i)
        copySubtree(*original.children_[i], &copy, map);
    return copy;
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
    CopyMap map;
    // Copy as a root and attach afterwards: a parent inside the original's subtree would
    // otherwise be copied along with it, endlessly.
    GameObject& copy = copySubtree(original, nullptr, map);
    if (parent) {
        copy.parent_ = parent;
        parent->children_.push_back(&copy);
    }
    if (!parent && original.parent_) {
        copy.localPosition_ = original.position();
        copy.localEuler_ = original.eulerAngles();
        copy.localScale_ = original.lossyScale();
    }
    // Redirect references only once the whole subtree exists.
    std::vector<GameObject*>& stack = scratchCopy_;
    stack.assign(1, &copy);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) c->remapReferences(map);
        for (GameObject* child : o->children_) stack.push_back(child);
    }
    if (begun_ && copy.activeInHierarchy()) wakeSubtree(copy);
    return copy;
}

void Scene::destroy(GameObject& object) {
    if (object.destroyed_) return;
    std::vector<GameObject*>& stack = scratchDestroy_;
    stack.assign(1, &object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        tweens_.killFor(o);
        for (auto& r : routines_)
            for (auto& c : o->components_)
                if (r->owner == c.get()) stopEntry(*r);
        for (GameObject* child : o->children_) stack.push_back(child);
    }
    pendingDestroy_.push_back(&object);
}

namespace {
bool sameShape(const GameObject& a, const GameObject& b) {
    if (a.isDestroyed() || b.isDestroyed() || a.children().size() != b.children().size()) return false;
    for (std::size_t i = 0; i < a.children().size(); ++i)
        if (!sameShape(*a.children()[i], *b.children()[i])) return false;
    return true;
}
}  // namespace

bool Scene::rearm(const GameObject& original, GameObject& copy) {
    if (&original == &copy || !sameShape(original, copy)) return false;
    rearmSubtree(original, copy);
    if (!copy.parent_ && original.parent_) {
        copy.localPosition_ = original.position();
        copy.localEuler_ = original.eulerAngles();
        copy.localScale_ = original.lossyScale();
    }
    // Last, so that activating the root wakes whatever below it has never been awake.
    copy.active_ = false;
    copy.setActive(original.active_);
    return true;
}

// Depth-first like the copy itself; a pickup is three levels deep.
void Scene::rearmSubtree(const GameObject& original, GameObject& copy) {
    copy.active_ = original.active_;
    copy.localPosition_ = original.localPosition_;
    copy.localEuler_ = original.localEuler_;
    copy.localScale_ = original.localScale_;
    tweens_.killFor(&copy);
    for (auto& r : routines_)
        for (auto& c : copy.components_)
            if (r->owner == c.get()) stopEntry(*r);
    for (std::size_t i = 0; i < copy.children_.size(); ++i) rearmSubtree(*original.children_[i], *copy.children_[i]);
}

GameObject* Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

void Scene::wakeSubtree(GameObject& object) {
    if (object.destroyed_ || !object.activeInHierarchy()) return;
    // Index loops: a waking component may add components or children.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->awoken_) continue;
        c->awoken_ = true;
        c->awake();
        unstarted_.push_back(c);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) wakeSubtree(*object.children_[i]);
}

void Scene::begin() {
    if (begun_) return;
    begun_ = true;
    // Room for the routines a scene runs at once, so that starting one mid-match (the
    // elimination clock, the offer's timer) allocates nothing.
    reserveRoutineFrames();
    while (spareRoutines_.size() < kSpareRoutines) spareRoutines_.push_back(newRoutineEntry());
    rebuildOrder();
    // Wake all before any starts: iterate a snapshot of the initial scene.
    const std::vector<GameObject*> initial = order_;
    for (GameObject* o : initial)
        if (!o->parent_) wakeSubtree(*o);
    runStartPass();
    flushDestroyed();
    sweepRoutines();
    // What start() made (the bots) joins the order now rather than in the first frame, whose
    // rebuild would grow the lists.
    if (orderDirty_) rebuildOrder();
}

void Scene::runStartPass() {
    bool progress = true;
    while (progress) {
        progress = false;
        for (std::size_t i = 0; i < unstarted_.size();) {
            Component* c = unstarted_[i];
            if (c->destroyed_ || c->owner_->destroyed_) {
                unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (!c->owner_->activeInHierarchy()) {
                ++i;
                continue;
            }
            unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(i));
            c->started_ = true;
            c->start();
            progress = true;
        }
    }
}

void Scene::runFrame(const FrameInput& input) {
    if (!begun_) begin();
    inFrame_ = true;
    time_.deltaTime = input.deltaTime;
    time_.time += static_cast<double>(input.deltaTime);
    realtime_ += static_cast<double>(input.realDeltaTime);
    time_.realtimeSinceStartup = static_cast<float>(realtime_);
    ++time_.frameCount;
    pointer_ = input.pointer;

    runStartPass();
    if (orderDirty_) rebuildOrder();
    // Only components with an update of their own are listed, a few dozen of the scene's
    // hundreds, so asking each owner up its short chain is cheaper than a pass over every object.
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (!c->started_ || c->destroyed_ || c->owner_->destroyed_ || !c->owner_->activeInHierarchy()) continue;
        c->update();
    }

    resumeWaiting(false);
    tweens_.update(input.deltaTime);
    if (drawHook_) drawHook_();
    resumeWaiting(true);

    flushDestroyed();
    sweepRoutines();
    inFrame_ = false;
}

void Scene::rebuildOrder() {
    order_.clear();
    updateList_.clear();
    std::vector<GameObject*>& stack = scratchOrder_;
    stack.clear();
    std::size_t components = 0;
    for (const auto& root : objects_) {
        if (root->parent_) continue;
        stack.push_back(root.get());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            order_.push_back(o);
            components += o->components_.size();
            for (auto& c : o->components_)
                if (c->updates()) updateList_.push_back(c.get());
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
        }
    }
    // A component waits in unstarted_ at most once, so room for every component there is
    // means that waking one in a frame (a side brush first shown) never allocates.
    if (unstarted_.capacity() < components) unstarted_.reserve(components);
    orderDirty_ = false;
}

const std::vector<GameObject*>& Scene::objectsInOrder() {
    if (orderDirty_) rebuildOrder();
    return order_;
}

void Scene::startRoutine(Component& owner, std::string_view name, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    // A routine of a destroyed component would outlive it and resume into freed memory.
    if (owner.destroyed_ || owner.owner_->destroyed_) {
        h.destroy();
        return;
    }
    std::unique_ptr<RoutineEntry> entry;
    if (spareRoutines_.empty()) {
        entry = newRoutineEntry();
    } else {
        entry = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
        entry->wait = WaitKind::None;
        entry->waitStart = 0.0;
        entry->seconds = 0.0f;
        entry->waitFrame = 0;
        entry->running = false;
        entry->stopped = false;
    }
    entry->owner = &owner;
    entry->name.assign(name);  // into the room the entry kept
    entry->handle = h;
    routines_.push_back(std::move(entry));
    resume(routines_.size() - 1);
}

void Scene::resume(std::size_t index) {
    RoutineEntry* e = routines_[index].get();  // stable: entries are heap objects
    e->running = true;
    e->handle.resume();
    e->running = false;
    if (e->stopped || e->handle.done()) {
        e->handle.destroy();
        e->handle = {};
        e->stopped = true;
        return;
    }
    const auto& p = e->handle.promise();
    e->wait = p.wait;
    e->seconds = p.seconds;
    e->waitStart = time_.time;
    e->waitFrame = time_.frameCount;
}

void Scene::resumeWaiting(bool endOfFrame) {
    // Routines started during this pass wait for the next one.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->stopped || !e->handle) continue;
        bool due = false;
        if (endOfFrame) {
            due = e->wait == WaitKind::EndOfFrame;
        } else if (e->wait == WaitKind::NextFrame) {
            due = e->waitFrame < time_.frameCount;
        } else if (e->wait == WaitKind::Seconds) {
            due = time_.time - e->waitStart >= static_cast<double>(e->seconds) * (1.0 - kWaitTolerance);
        }
        if (due) resume(i);
    }
}

void Scene::stopRoutines(const Component& owner, std::string_view name) {
    for (auto& r : routines_) {
        if (r->owner == &owner && !r->stopped && r->name == name) stopEntry(*r);
    }
}

void Scene::stopEntry(RoutineEntry& r) {
    r.stopped = true;
    // A routine cannot be destroyed while its own step runs; resume() ends it afterwards.
    if (!r.running && r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
}

bool Scene::isRoutineRunning(const Component& owner, std::string_view name) const {
    for (const auto& r : routines_)
        if (r->owner == &owner && !r->stopped && r->name == name) return true;
    return false;
}

std::size_t Scene::routineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines_)
        if (!r->stopped) ++n;
    return n;
}

std::unique_ptr<Scene::RoutineEntry> Scene::newRoutineEntry() {
    auto entry = std::make_unique<RoutineEntry>();
    entry->name.reserve(kRoutineNameRoom);
    return entry;
}

void Scene::sweepRoutines() {
    // Finished entries are kept for the next start, up to a few; the order of the rest holds.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        std::unique_ptr<RoutineEntry>& r = routines_[i];
        if (r->stopped && !r->running && !r->handle) {
            if (spareRoutines_.size() < kSpareRoutines) spareRoutines_.push_back(std::move(r));
            continue;
        }
        if (kept != i) routines_[kept] = std::move(r);
        ++kept;
    }
    routines_.resize(kept);
}

void Scene::registerCollider(BoxCollider* collider) {
    if (std::find(colliders_.begin(), colliders_.end(), collider) == colliders_.end()) colliders_.push_back(collider);
}

void Scene::unregisterCollider(BoxCollider* collider) { std::erase(colliders_, collider); }

std::optional<RayHit> Scene::raycastDown(Vec3 origin) const {
    std::optional<RayHit> best;
    for (BoxCollider* c : colliders_) {
        const GameObject& o = c->gameObject();
        if (o.isDestroyed() || !o.activeInHierarchy()) continue;
        const Vec3 s = o.lossyScale();
        const Vec3 centre = o.position() + Vec3{c->center.x * s.x, c->center.y * s.y, c->center.z * s.z};
        const Vec3 half{std::fabs(c->size.x * s.x) * 0.5f, std::fabs(c->size.y * s.y) * 0.5f,
                        std::fabs(c->size.z * s.z) * 0.5f};
        if (origin.x < centre.x - half.x || origin.x > centre.x + half.x) continue;
        if (origin.z < centre.z - half.z || origin.z > centre.z + half.z) continue;
        const float top = centre.y + half.y;
        if (top > origin.y) continue;  // above the origin, or the ray starts inside it
        if (!best || top > best->point.y) best = RayHit{const_cast<GameObject*>(&o), {origin.x, top, origin.z}};
    }
    return best;
}

void Scene::destroyNow(GameObject& object) {
    for (auto& c : object.components_) {
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->onDestroy();
        }
        c->destroyed_ = true;
        std::erase(unstarted_, c.get());
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) destroyNow(*object.children_[i]);
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty() || inDestroy_) return;
    inDestroy_ = true;
    // onDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        GameObject* root = pendingDestroy_.back();
        pendingDestroy_.pop_back();
        destroyNow(*root);
        if (root->parent_) std::erase(root->parent_->children_, root);
        std::vector<GameObject*>& doomed = scratchDoomed_;
        doomed.assign(1, root);
        for (std::size_t i = 0; i < doomed.size(); ++i)
            for (GameObject* child : doomed[i]->children_) doomed.push_back(child);
        if (mainCamera_ && std::find(doomed.begin(), doomed.end(), mainCamera_) != doomed.end()) mainCamera_ = nullptr;
        // A descendant destroyed on its own before this root is still pending; it goes now.
        std::erase_if(pendingDestroy_,
                      [&](GameObject* p) { return std::find(doomed.begin(), doomed.end(), p) != doomed.end(); });
        std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) {
            return std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end();
        });
        orderDirty_ = true;
    }
    inDestroy_ = false;
}

}  // namespace hl
