#pragma once
// The desktop's service clients, created once for the window's run and handed to the scene
// through SceneServices. Each client lives here so the window's main loop has one place to
// create, poll (deliver what arrived on the main loop) and shut them down.
#include <memory>
#include <string>

#include "frontend/Settings.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

class CurlAnalyticsClient;
class DesktopPushClient;
class FileNotificationScheduler;
class HouseAdPlayer;
class HousePrimaryAdNetwork;
class HouseSecondaryAdNetwork;
class SdlBrowser;

class FrontendServices {
public:
    // `dataFolder` holds the reminders' file ("" keeps them in memory for this run).
    FrontendServices(const Settings& settings, Log& log, const std::string& dataFolder = {});
    ~FrontendServices();
    FrontendServices(const FrontendServices&) = delete;
    FrontendServices& operator=(const FrontendServices&) = delete;

    // Puts every client into `services`; log, store and seed are left as they are.
    void fill(SceneServices& services);
    // Puts the house ads' overlay into the built scene, on top of everything in it. Call after
    // building the scene and before scene.begin(); the scene must not outlive this holder.
    void attachScene(Scene& scene);
    // Once per frame on the main loop, before the scene's frame: delivers what the clients
    // received since the last call. Never blocks.
    void poll();

private:
    const Settings& settings_;
    Log& log_;
    std::unique_ptr<SdlBrowser> browser_;
    std::unique_ptr<CurlAnalyticsClient> analytics_;  // remote values from settings.remoteValuesUrl
    // House ads: both networks share the one player that draws them over the game.
    std::unique_ptr<HouseAdPlayer> adPlayer_;
    std::unique_ptr<HousePrimaryAdNetwork> primaryAds_;
    std::unique_ptr<HouseSecondaryAdNetwork> secondaryAds_;
    std::unique_ptr<FileNotificationScheduler> notifications_;  // <dataFolder>/notifications.json
    std::unique_ptr<DesktopPushClient> push_;
};

}  // namespace hl
