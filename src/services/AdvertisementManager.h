#pragma once
// The one way the game shows advertisements. It drives the primary and the secondary ad network
// side by side, keeps one ready flag per network and kind, prefers the primary network when both
// are ready, spaces interstitials by a gap on the real-time clock and hands a rewarded ad's
// reward to the caller's callback.
//
// Everything runs on the main loop: the game's calls, the two routines and the networks'
// notifications. The networks come from the scene's services and are borrowed; either may be
// absent (null), and then nothing is asked of it and its flags rise only when a test sets them.
#include <functional>
#include <string>
#include <vector>

#include "platform/AdNetworks.h"
#include "platform/Component.h"

namespace hl {

class AdvertisementManager : public Behaviour<AdvertisementManager>, public PrimaryAdListener, public SecondaryAdListener {
public:
    static inline AdvertisementManager* instance = nullptr;

    // Gaps in seconds: before the first ad (counted from start), then after each ad.
    // ConfigManager overwrites both once the remote values arrive.
    int FIRST_AD_TIME = 7;
    int AD2AD_TIME = 23;
    // The pending reward: handlers run together, in order, when a rewarded ad has been watched
    // to the end, then cleared. Other code may add or remove handlers between ads.
    std::vector<std::function<void()>> OnRewardedVideoWatched{[] {}};
    // Empty: the primary network's own default; the scene or the settings supply it.
    std::string gameId;
    bool primary_isInterstitialReady = false;
    bool primary_isRewardedReady = false;
    std::string primary_banner_placement_id = "bannerPlacement";
    std::string primary_interstitial_placement_id = "video";
    std::string primary_rewarded_placement_id = "rewardedVideo";
    bool secondary_interstitialReady = false;
    bool secondary_rewardedReady = false;
    float lastAdShownTime = 0.0f;  // real-time clock, when the gap last restarted
    int shownAdCount = 0;          // show requests sent to either network; only grows
    bool lastShownInterstitial = false;  // the kind showAnyAd chose last

    static constexpr const char* BANNER_ROUTINE = "ShowBannerWhenReady";
    static constexpr const char* REQUEST_ROUTINE = "secondaryRequestThread";
    static constexpr const char* PERIODIC_TIMER = "showInterstitialForInvoke";

    void awake() override;
    // Logs, restarts the gap, registers with and initialises both networks (game id and SDK
    // key from the scene's settings), and starts the banner and preload routines.
    void start() override;
    void onDestroy() override;

    // Shows a ready interstitial, primary first; with checkTime the gap must have passed.
    void showInterstitial(bool checkTime);
    // Requests a rewarded ad and keeps `action` to run, once, inside the network's completion
    // notification. With nothing ready `action` is dropped and never runs.
    void showRewarded(std::function<void()> action);
    bool canShowRewarded() const { return primary_isRewardedReady || secondary_rewardedReady; }
    bool canShowInterstitial() const { return primary_isInterstitialReady || secondary_interstitialReady; }
    // Whether the gap has passed; writes the elapsed time to the log.
    bool isTimePassedBeforeLastAd();
    // One ad of either kind, subject to the gap, keeping to the kind chosen last.
    void showAnyAd();
    // showInterstitialForInvoke after 7 s, then every 8 s, for the component's life.
    void startPeriodicShow();
    void showInterstitialForInvoke();
    // Handlers for scene controls.
    void clickedButton_1();
    void clickedButton_2();
    // A secondary-network banner, centred at the bottom edge.
    void secondary_showBanner();

    // PrimaryAdListener, registered at start.
    void onPrimaryReady(const std::string& placementId) override;
    void onPrimaryDidError(const std::string& message) override;
    void onPrimaryDidStart(const std::string& placementId) override;
    void onPrimaryDidFinish(const std::string& placementId, ShowResult result) override;
    // SecondaryAdListener: the network finds it by this component's object name.
    void onSecondaryEventReceived(const std::string& ev) override;

private:
    void primary_showInterstitial();
    void primary_showRewarded();
    void secondary_showInterstitial();
    void secondary_showRewarded();
    Routine ShowBannerWhenReady();
    Routine secondaryRequestThread();
    void runPendingReward();
    std::vector<std::function<void()>> pendingRewards_;
    bool runningRewards_ = false;
    float now() const;
    PrimaryAdNetwork* primary() const;
    SecondaryAdNetwork* secondary() const;

    // Made on first use and reused, so repeated calls build nothing new.
    std::function<void()> gettingRewarded_;
    std::function<void()> anyAdKeepReward_;
    std::function<void()> anyAdSwitchReward_;
    bool listening_ = false;  // registered with the primary network
};

}  // namespace hl
