/*
 * Builds one run's service clients, lends them to the scene as raw pointers and polls them on the
 * main loop. Both house ad networks play through one shared player, so a single attachScene()
 * serves them both.
 */
#include "frontend/FrontendServices.h"

#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"
#include "frontend/FileNotificationScheduler.h"
#include "platform/Analytics.h"
#include "platform/Browser.h"
#include "platform/Notifications.h"

namespace hl {

ServiceSettings FrontendServices::toServiceSettings(const Settings& s) {
    ServiceSettings out;
    out.primaryGameId = s.primaryGameId;
    out.secondarySdkKey = s.secondarySdkKey;
    out.pushAppId = s.pushAppId;
    out.privacyPolicyAddress = s.privacyPolicyUrl;
    out.remoteValuesAddress = s.remoteValuesUrl;
    return out;
}

// One fill rate covers all three ad formats; fields not set here, such as adSeconds, keep their
// HouseAdTuning defaults.
HouseAdTuning FrontendServices::houseAdTuning(const Settings& settings) {
    HouseAdTuning t;
    t.loadSeconds = static_cast<float>(settings.houseAdLoadSeconds);
    t.interstitialFill = t.rewardedFill = t.bannerFill = static_cast<float>(settings.houseAdFillRate);
    return t;
}

FrontendServices::FrontendServices(const Settings& settings, Log& log, std::uint64_t runSeed,
                                   const std::string& dataFolder, PlatformClients clients)
    : serviceSettings_(toServiceSettings(settings)), clients_(std::move(clients)) {
    const HouseAdTuning tuning = houseAdTuning(settings);
    // Created before the networks, which are both constructed with a reference to it.
    adPlayer_ = std::make_unique<HouseAdPlayer>(tuning.adSeconds);
    primaryAds_ = std::make_unique<HousePrimaryAdNetwork>(*adPlayer_, tuning, primaryAdSeed(runSeed));
    secondaryAds_ = std::make_unique<HouseSecondaryAdNetwork>(*adPlayer_, tuning, secondaryAdSeed(runSeed));
    // Without a folder the path stays empty rather than becoming a file at the root. The display
    // is moved out, so clients_ no longer holds it afterwards.
    notifications_ = std::make_unique<FileNotificationScheduler>(
        dataFolder.empty() ? std::string() : dataFolder + "/" + FileNotificationScheduler::kFileName, log,
        std::move(clients_.notificationDisplay));
}

// Defaulted here because the header only forward-declares the networks and the scheduler, and
// unique_ptr needs complete types to delete them.
FrontendServices::~FrontendServices() = default;

// Ownership stays here; a client the host did not supply is passed as null.
void FrontendServices::fill(SceneServices& services) {
    services.browser = clients_.browser.get();
    services.analytics = clients_.analytics.get();
    services.primaryAds = primaryAds_.get();
    services.secondaryAds = secondaryAds_.get();
    services.notifications = notifications_.get();
    services.push = clients_.push.get();
    services.settings = &serviceSettings_;
}

void FrontendServices::attachScene(Scene& scene) { adPlayer_->attach(scene); }

void FrontendServices::poll(double now) {
    // Calling an empty std::function would throw, and a host may leave this one unset.
    if (clients_.pollAnalytics) clients_.pollAnalytics(now);
    notifications_->poll();
}

}  // namespace hl
