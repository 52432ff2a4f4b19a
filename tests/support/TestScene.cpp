/*
 * Journals each lifecycle call before running its hook, so whatever the hook writes, or makes
 * other probes write, lands after that call's own entry.
 */
#include "support/TestScene.h"

namespace hl {

void TestScene::note(std::string_view tag, std::string_view what) {
    journal.push_back(std::string(tag) + "." + std::string(what) + "@" + std::to_string(scene.time().frameCount));
}

void Probe::awake() {
    note("awake");
    if (onAwake) onAwake(*this);
}

void Probe::start() {
    note("start");
    if (onStart) onStart(*this);
}

void Probe::update() {
    note("update");
    if (onUpdate) onUpdate(*this);
}

void Probe::onDestroy() {
    note("destroy");
    if (onDestroyed) onDestroyed(*this);
}

}  // namespace hl
