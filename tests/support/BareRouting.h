#pragma once
// The shared input routing over a scene with no widgets, so every press steers: what a host's
// event translation is tested against. The view is 540 x 960 points at one pixel per point.
#include "engine/MemoryKeyValueStore.h"
#include "frontend/InputRouter.h"
#include "frontend/PointerState.h"
#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"

namespace hl {

struct BareRouting {
    static constexpr int kWidth = 540, kHeight = 960;

    BareRouting() : scene({&log, &store, 1}), ui(scene, layout), router(ui, pointer) {
        ViewInfo view;
        view.windowWidth = view.drawableWidth = kWidth;
        view.windowHeight = view.drawableHeight = kHeight;
        router.setView(view);
    }
    BareRouting(const BareRouting&) = delete;
    BareRouting& operator=(const BareRouting&) = delete;

    CaptureLog log;
    MemoryKeyValueStore store;
    Scene scene;
    UiLayout layout;
    UiInput ui;
    PointerState pointer;
    InputRouter router;
};

}  // namespace hl
