#include "services/AdvertisementManager.h"

#include <cstdio>

#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

void AdvertisementManager::awake() { instance = this; }

void AdvertisementManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

float AdvertisementManager::now() const { return time().realtimeSinceStartup; }

void AdvertisementManager::start() {
    scene().log().line("Advertisement Manager started !");
    lastAdShownTime = now();
}

bool AdvertisementManager::isTimePassedBeforeLastAd() {
    const int gap = shownAdCount == 0 ? FIRST_AD_TIME : AD2AD_TIME;
    const float elapsed = now() - lastAdShownTime;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Passed Time : %g", static_cast<double>(elapsed));
    scene().log().line(buf);
    return elapsed >= static_cast<float>(gap);
}

void AdvertisementManager::showInterstitial(bool checkTime) {
    scene().log().line("showInterstitial called !");
    if (checkTime && !isTimePassedBeforeLastAd()) return;
    if (primary_isInterstitialReady) {
        primary_isInterstitialReady = false;
        ++shownAdCount;
    } else if (secondary_interstitialReady) {
        secondary_interstitialReady = false;
        ++shownAdCount;
    }
}

void AdvertisementManager::showRewarded(std::function<void()> action) {
    OnRewardedVideoWatched.clear();
    if (primary_isRewardedReady) {
        OnRewardedVideoWatched.push_back(std::move(action));
        primary_isRewardedReady = false;
        ++shownAdCount;
    } else if (secondary_rewardedReady) {
        OnRewardedVideoWatched.push_back(std::move(action));
        secondary_rewardedReady = false;
        ++shownAdCount;
    }
}

void AdvertisementManager::runPendingReward() {
    // Cleared before running, so a handler that asks for another ad keeps its new callback.
    std::vector<std::function<void()>> pending;
    pending.swap(OnRewardedVideoWatched);
    for (auto& handler : pending)
        if (handler) handler();
}

void AdvertisementManager::onPrimaryReady(const std::string& placementId) {
    if (placementId == primary_interstitial_placement_id) {
        scene().log().line("primary interstitial is ready");
        primary_isInterstitialReady = true;
    } else if (placementId == primary_rewarded_placement_id) {
        scene().log().line("primary rewarded ad is ready");
        primary_isRewardedReady = true;
    }
}

void AdvertisementManager::onPrimaryDidFinish(const std::string& placementId, ShowResult result) {
    if (result == ShowResult::Finished) {
        lastAdShownTime = now();
        if (placementId == primary_rewarded_placement_id) {
            scene().log().line("primary rewarded ad finished");
            runPendingReward();
        }
    } else if (placementId == primary_interstitial_placement_id) {
        if (result == ShowResult::Skipped) scene().log().line("primary interstitial skipped");
        lastAdShownTime = now();
    }
}

void AdvertisementManager::onSecondaryEventReceived(const std::string& ev) {
    if (ev == "LOADEDREWARDED")
        secondary_rewardedReady = true;
    else if (ev == "LOADREWARDEDFAILED")
        secondary_rewardedReady = false;
    if (ev == "LOADEDINTER") {
        secondary_interstitialReady = true;
    } else if (ev == " LOADFAILED") {
        secondary_interstitialReady = false;
    } else if (ev == "HIDDENINTER") {
        scene().log().line("secondary interstitial finished");
        lastAdShownTime = now();
    }
    if (ev == "REWARDAPPROVED") {
        scene().log().line("secondary rewarded ad finished");
        lastAdShownTime = now();
        runPendingReward();
    }
}

}  // namespace hl
