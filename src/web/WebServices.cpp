/*
 * Builds the service clients once, lends them to the scene as raw pointers through fill(), and
 * drives analytics and reminders from poll(). Both ad networks are built on one shared
 * HouseAdPlayer, which attachScene() ties to the scene.
 */
#include "web/WebServices.h"

#include "desktop/FileNotificationScheduler.h"
#include "engine/HouseAdPlayer.h"
#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"
#include "web/FetchAnalyticsClient.h"
#include "web/WebBrowser.h"
#include "web/WebNotificationDisplay.h"
#include "web/WebPushClient.h"

namespace hl {

WebServices::WebServices(const Settings& settings, Log& log, std::uint64_t adSeed)
    : browser_(std::make_unique<WebBrowser>(log)),
      analytics_(std::make_unique<FetchAnalyticsClient>(settings.remoteValuesUrl, log)) {
    HouseAdTuning tuning;
    tuning.loadSeconds = static_cast<float>(settings.houseAdLoadSeconds);
    tuning.interstitialFill = tuning.rewardedFill = tuning.bannerFill = static_cast<float>(settings.houseAdFillRate);
    // Must exist before the two networks, which take it by reference. No setting changes
    // adSeconds, so it keeps HouseAdTuning's own value.
    adPlayer_ = std::make_unique<HouseAdPlayer>(tuning.adSeconds);
    primaryAds_ = std::make_unique<HousePrimaryAdNetwork>(*adPlayer_, tuning, adSeed);
    // The complement differs from adSeed in every bit, so the two networks never get the same
    // seed.
    secondaryAds_ = std::make_unique<HouseSecondaryAdNetwork>(*adPlayer_, tuning, ~adSeed);
    notifications_ = std::make_unique<FileNotificationScheduler>(std::string(), log,
                                                                 std::make_unique<WebNotificationDisplay>());
    push_ = std::make_unique<WebPushClient>(log);
}

// Defined here, where the client types are complete, as unique_ptr needs to delete them.
WebServices::~WebServices() = default;

// Ownership stays here, so these pointers are good only while this object lives.
void WebServices::fill(SceneServices& services) {
    services.browser = browser_.get();
    services.analytics = analytics_.get();
    services.primaryAds = primaryAds_.get();
    services.secondaryAds = secondaryAds_.get();
    services.notifications = notifications_.get();
    services.push = push_.get();
}

void WebServices::attachScene(Scene& scene) { adPlayer_->attach(scene); }

void WebServices::poll(double now) {
    analytics_->poll(now);
    notifications_->poll();
}

}  // namespace hl
