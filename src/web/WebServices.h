#pragma once
// The browser's service clients, created once for the page's run and handed to the scene
// through SceneServices, with one place to poll them on the frame and to shut them down.
// Reminders are kept in memory for the visit (the page cannot wake later anyway) and shown
// through the Notification API when the player allows it.
#include <memory>

#include "desktop/Settings.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

class FetchAnalyticsClient;
class FileNotificationScheduler;
class HouseAdPlayer;
class HousePrimaryAdNetwork;
class HouseSecondaryAdNetwork;
class WebBrowser;
class WebPushClient;

class WebServices {
public:
    // `settings` and `log` are borrowed and must outlive the services.
    WebServices(const Settings& settings, Log& log, std::uint64_t adSeed);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // Puts every client into `services`; log, store and seed are left as they are.
    void fill(SceneServices& services);
    // Puts the house ads' overlay into the built scene, before scene.begin(). The scene must
    // not outlive this holder.
    void attachScene(Scene& scene);
    // Once per frame, before the scene's frame, with the page's clock in seconds. Never blocks.
    void poll(double now);

private:
    std::unique_ptr<WebBrowser> browser_;
    std::unique_ptr<FetchAnalyticsClient> analytics_;
    std::unique_ptr<HouseAdPlayer> adPlayer_;
    std::unique_ptr<HousePrimaryAdNetwork> primaryAds_;
    std::unique_ptr<HouseSecondaryAdNetwork> secondaryAds_;
    std::unique_ptr<FileNotificationScheduler> notifications_;
    std::unique_ptr<WebPushClient> push_;
};

}  // namespace hl
