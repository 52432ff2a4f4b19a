#pragma once
// A small scene for engine tests: a captured log, an in-memory store, the scene and a headless
// backend with a scripted clock. Plus Probe, a component that writes each lifecycle call into a
// journal, so a test can compare what happened with a table.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "platform/Component.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"

namespace hl {

// What happened, in order: entries such as "A.update@3" (who, what, frame).
using Journal = std::vector<std::string>;

struct TestScene {
    explicit TestScene(float frameTime = 1.0f / 60.0f, std::uint64_t seed = 1)
        : scene({&log, &store, seed}), backend(scene, frameTime) {}
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    // Adds "tag.what@frame" to the journal; the frame is Time::frameCount (0 during begin()).
    void note(std::string_view tag, std::string_view what);

    CaptureLog log;
    MemoryKeyValueStore store;
    Journal journal;  // before the scene: onDestroy still writes here while the scene is torn down
    Scene scene;
    HeadlessBackend backend;
};

// Writes "tag.awake@f", "tag.start@f", "tag.update@f" and "tag.destroy@f" into the journal,
// then runs the matching hook, if set. A copy made by Scene::instantiate gets the tag with a
// prime appended ("P" -> "P'"), so copies are told apart from their originals even in the
// awake that runs inside instantiate.
class Probe : public Behaviour<Probe> {
public:
    using Hook = std::function<void(Probe&)>;

    Probe(TestScene& test, std::string tag) : test(&test), tag(std::move(tag)) {}
    Probe(const Probe& other)
        : Behaviour<Probe>(other),
          test(other.test),
          tag(other.tag + "'"),
          onAwake(other.onAwake),
          onStart(other.onStart),
          onUpdate(other.onUpdate),
          onDestroyed(other.onDestroyed) {}

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void note(std::string_view what) const { test->note(tag, what); }

    TestScene* test;
    std::string tag;
    Hook onAwake;
    Hook onStart;
    Hook onUpdate;
    Hook onDestroyed;
};

}  // namespace hl
