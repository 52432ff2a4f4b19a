#pragma once
// The desktop's service clients, created once for the window's run and handed to the scene
// through SceneServices. Each client lives here so the window's main loop has one place to
// create, poll (deliver what arrived on the main loop) and shut them down.
#include <memory>

#include "desktop/Settings.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

class CurlAnalyticsClient;
class SdlBrowser;

class DesktopServices {
public:
    DesktopServices(const Settings& settings, Log& log);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Puts every client into `services`; log, store and seed are left as they are.
    void fill(SceneServices& services);
    // Once per frame on the main loop, before the scene's frame: delivers what the clients
    // received since the last call. Never blocks.
    void poll();

private:
    const Settings& settings_;
    Log& log_;
    std::unique_ptr<SdlBrowser> browser_;
    std::unique_ptr<CurlAnalyticsClient> analytics_;  // remote values from settings.remoteValuesUrl
};

}  // namespace hl
