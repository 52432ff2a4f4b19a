#include "frontend/FrontendServices.h"

#include <random>

#include "desktop/CurlAnalyticsClient.h"
#include "desktop/DesktopPushClient.h"
#include "frontend/FileNotificationScheduler.h"
#include "desktop/LibnotifyDisplay.h"
#include "desktop/SdlBrowser.h"
#include "engine/HouseAdPlayer.h"
#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"

namespace hl {

namespace {
HouseAdTuning houseAdTuning(const Settings& settings) {
    HouseAdTuning t;
    t.loadSeconds = static_cast<float>(settings.houseAdLoadSeconds);
    t.interstitialFill = t.rewardedFill = t.bannerFill = static_cast<float>(settings.houseAdFillRate);
    return t;
}
}  // namespace

FrontendServices::FrontendServices(const Settings& settings, Log& log, const std::string& dataFolder)
    : settings_(settings), log_(log), browser_(std::make_unique<SdlBrowser>(log)),
      analytics_(std::make_unique<CurlAnalyticsClient>(settings.remoteValuesUrl, log)) {
    const HouseAdTuning tuning = houseAdTuning(settings);
    // The window's ads need no replay, so their fill draws start anywhere.
    std::random_device entropy;
    const std::uint64_t seed = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    adPlayer_ = std::make_unique<HouseAdPlayer>(tuning.adSeconds);
    primaryAds_ = std::make_unique<HousePrimaryAdNetwork>(*adPlayer_, tuning, seed);
    secondaryAds_ = std::make_unique<HouseSecondaryAdNetwork>(*adPlayer_, tuning, ~seed);
    notifications_ = std::make_unique<FileNotificationScheduler>(
        dataFolder.empty() ? std::string() : dataFolder + "/" + FileNotificationScheduler::kFileName, log,
        std::make_unique<LibnotifyDisplay>());
    push_ = std::make_unique<DesktopPushClient>(log);
}

FrontendServices::~FrontendServices() = default;

void FrontendServices::fill(SceneServices& services) {
    services.browser = browser_.get();
    services.analytics = analytics_.get();
    services.primaryAds = primaryAds_.get();
    services.secondaryAds = secondaryAds_.get();
    services.notifications = notifications_.get();
    services.push = push_.get();
}

void FrontendServices::attachScene(Scene& scene) { adPlayer_->attach(scene); }

void FrontendServices::poll() {
    analytics_->poll();
    notifications_->poll();
}

}  // namespace hl
