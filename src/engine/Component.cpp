#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace hl {

Scene& Component::scene() const { return owner_->scene(); }
const Time& Component::time() const { return scene().time(); }
const Pointer& Component::pointer() const { return scene().pointer(); }
Random& Component::random() const { return scene().random(); }

void Component::startRoutine(std::string_view name, Routine routine) {
    scene().startRoutine(*this, name, std::move(routine));
}

void Component::stopRoutines(std::string_view name) { scene().stopRoutines(*this, name); }

bool Component::isRoutineRunning(std::string_view name) const { return scene().isRoutineRunning(*this, name); }

namespace {
// Parameters by value: the coroutine frame keeps its own copies.
Routine repeat(float delay, float period, std::function<void()> fn) {
    co_await WaitForSeconds{delay};
    for (;;) {
        fn();
        co_await WaitForSeconds{period};
    }
}
}  // namespace

void Component::startRepeating(std::string_view name, float delay, float period, std::function<void()> fn) {
    startRoutine(name, repeat(delay, period, std::move(fn)));
}

}  // namespace hl
