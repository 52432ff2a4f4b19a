#pragma once
// The one way the game shows advertisements. This form keeps the ready flags, the gap between
// interstitials and the pending reward; the network clients plug in behind it.
#include <functional>
#include <string>
#include <vector>

#include "platform/AdNetworks.h"
#include "platform/Component.h"

namespace hl {

class AdvertisementManager : public Behaviour<AdvertisementManager> {
public:
    static inline AdvertisementManager* instance = nullptr;

    int FIRST_AD_TIME = 7;
    int AD2AD_TIME = 23;
    // Handlers run together, in order, when a rewarded ad has been watched to the end.
    std::vector<std::function<void()>> OnRewardedVideoWatched{[] {}};
    bool primary_isInterstitialReady = false;
    bool primary_isRewardedReady = false;
    std::string primary_banner_placement_id = "bannerPlacement";
    std::string primary_interstitial_placement_id = "video";
    std::string primary_rewarded_placement_id = "rewardedVideo";
    bool secondary_interstitialReady = false;
    bool secondary_rewardedReady = false;
    float lastAdShownTime = 0.0f;
    int shownAdCount = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void showInterstitial(bool checkTime);
    void showRewarded(std::function<void()> action);
    bool canShowRewarded() const { return primary_isRewardedReady || secondary_rewardedReady; }
    bool canShowInterstitial() const { return primary_isInterstitialReady || secondary_interstitialReady; }
    bool isTimePassedBeforeLastAd();

    // What the primary network reports.
    void onPrimaryReady(const std::string& placementId);
    void onPrimaryDidFinish(const std::string& placementId, ShowResult result);
    // What the secondary network reports, as text events.
    void onSecondaryEventReceived(const std::string& ev);

private:
    void runPendingReward();
    float now() const;
};

}  // namespace hl
