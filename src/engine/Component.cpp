#include "platform/Component.h"

#include <cmath>
#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

Scene& Component::scene() const { return owner_->scene(); }
const Time& Component::time() const { return scene().time(); }
const Pointer& Component::pointer() const { return scene().pointer(); }
Random& Component::random() const { return scene().random(); }

bool Component::requireReferences(std::string_view component, std::initializer_list<Needed> needed) const {
    std::string missing;
    for (const Needed& n : needed) {
        if (n.pointer) continue;
        if (!missing.empty()) missing += ", ";
        missing += n.name;
    }
    if (missing.empty()) return true;
    std::string line(component);
    line += " on \"" + gameObject().name() + "\" is missing " + missing + "; it will do nothing";
    scene().log().line(line);
    return false;
}

void Component::startRoutine(std::string_view name, Routine routine) {
    scene().startRoutine(*this, name, std::move(routine));
}

void Component::stopRoutines(std::string_view name) { scene().stopRoutines(*this, name); }

bool Component::isRoutineRunning(std::string_view name) const { return scene().isRoutineRunning(*this, name); }

namespace {
// Calls fall due at delay + k * period from the start, so a frame that overshoots one due time
// does not push back all later ones. A frame longer than the period gets one call; the due times
// it swallowed are skipped, not caught up in a burst. Parameters by value: the coroutine frame
// keeps its own copies; `clock` is the scene's, which outlives its routines.
Routine repeat(const Time* clock, float delay, float period, std::function<void()> fn) {
    double due = clock->time + static_cast<double>(delay);
    co_await WaitForSeconds{delay};
    for (;;) {
        fn();
        due += static_cast<double>(period);
        if (period > 0.0f && due <= clock->time)
            due += (std::floor((clock->time - due) / period) + 1.0) * static_cast<double>(period);
        co_await WaitForSeconds{static_cast<float>(due - clock->time)};
    }
}
}  // namespace

void Component::startRepeating(std::string_view name, float delay, float period, std::function<void()> fn) {
    startRoutine(name, repeat(&scene().time(), delay, period, std::move(fn)));
}

}  // namespace hl
