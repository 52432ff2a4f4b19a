#pragma once
// The service clients of one run, created once for the window, the page or a test and handed
// to the scene through SceneServices, with one place to poll them on the main loop. A host
// brings its platform's clients (browser, remote values, the display of due reminders, push);
// the house ad networks and the reminders' scheduler are the same for every host. The house
// ads' fill draws are seeded from the run's seed, so a seed replays the ads too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/HouseAdPlayer.h"
#include "frontend/NotificationDisplay.h"
#include "frontend/Settings.h"
#include "platform/Analytics.h"
#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/Notifications.h"
#include "platform/Scene.h"
#include "platform/ServiceSettings.h"

namespace hl {

class FileNotificationScheduler;
class HousePrimaryAdNetwork;
class HouseSecondaryAdNetwork;

// What a host's platform supplies; any may be null (that service is then absent).
struct PlatformClients {
    std::unique_ptr<Browser> browser;
    std::unique_ptr<AnalyticsClient> analytics;
    // Delivers what the analytics client received, on the main loop; `now` is the host's clock
    // in seconds. Never blocks.
    std::function<void(double now)> pollAnalytics;
    std::unique_ptr<NotificationDisplay> notificationDisplay;
    std::unique_ptr<PushClient> push;
};

class FrontendServices {
public:
    // `settings` and `log` are borrowed and must outlive the services. `dataFolder` holds the
    // reminders' file ("" keeps them in memory for this run).
    FrontendServices(const Settings& settings, Log& log, std::uint64_t runSeed, const std::string& dataFolder,
                     PlatformClients clients);
    ~FrontendServices();
    FrontendServices(const FrontendServices&) = delete;
    FrontendServices& operator=(const FrontendServices&) = delete;

    // Puts every client and the service settings into `services`; log, store and seed are
    // left as they are.
    void fill(SceneServices& services);
    // Puts the house ads' overlay into the built scene, on top of everything in it. Call after
    // building the scene and before scene.begin(); the scene must not outlive this holder.
    void attachScene(Scene& scene);
    // Once per frame on the main loop, before the scene's frame: delivers what the clients
    // received since the last call. Never blocks.
    void poll(double now);

    const ServiceSettings& serviceSettings() const { return serviceSettings_; }
    const HouseAdPlayer& adPlayer() const { return *adPlayer_; }

    // The settings as the scene's components read them.
    static ServiceSettings toServiceSettings(const Settings& settings);
    // The house networks' tuning the settings ask for.
    static HouseAdTuning houseAdTuning(const Settings& settings);
    // The fill generators' seeds of the primary and the secondary network for a run (or a
    // simulated match) seeded `seed`; apart from the scene's own, so ads change no draw of it.
    static std::uint64_t primaryAdSeed(std::uint64_t seed) { return seed ^ 0x9E3779B97F4A7C15ull; }
    static std::uint64_t secondaryAdSeed(std::uint64_t seed) { return seed ^ 0xD1B54A32D192ED03ull; }

private:
    ServiceSettings serviceSettings_;
    PlatformClients clients_;
    // House ads: both networks share the one player that draws them over the game.
    std::unique_ptr<HouseAdPlayer> adPlayer_;
    std::unique_ptr<HousePrimaryAdNetwork> primaryAds_;
    std::unique_ptr<HouseSecondaryAdNetwork> secondaryAds_;
    std::unique_ptr<FileNotificationScheduler> notifications_;  // <dataFolder>/notifications.json
};

}  // namespace hl
