/*
 * Chooses which network shows an ad, decides when one is due and pays out rewards. start()
 * registers with the networks and launches the routines that fetch the banner and the secondary
 * network's ads. Network notifications raise the ready flags, and each show request lowers the
 * flag it uses. A rewarded ad's callback waits in OnRewardedVideoWatched until the completion
 * notification reaches runPendingReward(). The gap between ads restarts when an ad is reported
 * over, not when it is requested.
 */
#include "services/AdvertisementManager.h"

#include <cstdio>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/ServiceSettings.h"

namespace hl {

namespace {
// Position codes of the secondary network's banner.
constexpr int kBannerCentre = -10000;
constexpr int kBannerBottom = -50000;
}  // namespace

void AdvertisementManager::awake() { instance = this; }

void AdvertisementManager::onDestroy() {
    // The network must not report to a component that is gone.
    if (listening_ && primary()) primary()->removeListener(this);
    listening_ = false;
    if (instance == this) instance = nullptr;
}

float AdvertisementManager::now() const { return time().realtimeSinceStartup; }
PrimaryAdNetwork* AdvertisementManager::primary() const { return scene().services().primaryAds; }
SecondaryAdNetwork* AdvertisementManager::secondary() const { return scene().services().secondaryAds; }

void AdvertisementManager::start() {
    // Room for a reward or two in each list: showing a rewarded ad allocates nothing.
    OnRewardedVideoWatched.reserve(4);
    pendingRewards_.reserve(4);
    scene().log().line("Advertisement Manager started !");
    lastAdShownTime = now();
    const ServiceSettings* settings = scene().services().settings;
    if (PrimaryAdNetwork* net = primary()) {
        // Registered before initialize(), so a notification sent during initialisation already
        // finds its listener.
        net->addListener(this);
        listening_ = true;
        // An empty id in the settings does not overwrite the one set on the component.
        if (settings && !settings->primaryGameId.empty()) gameId = settings->primaryGameId;
        net->initialize(gameId, false);
        startRoutine(BANNER_ROUTINE, ShowBannerWhenReady());
    }
    if (SecondaryAdNetwork* net = secondary()) {
        net->setSdkKey(settings ? settings->secondarySdkKey : std::string());
        net->initialize();
        net->setEventListener(gameObject().name());
        startRoutine(REQUEST_ROUTINE, secondaryRequestThread());
    }
}

Routine AdvertisementManager::ShowBannerWhenReady() {
    // No limit on the retries: the banner comes whenever the network has one.
    for (;;) {
        PrimaryAdNetwork* net = primary();
        // Polled, because onPrimaryReady() keeps no flag for the banner's placement.
        if (net && net->isReady(primary_banner_placement_id)) {
            net->showBanner(primary_banner_placement_id);
            co_return;
        }
        co_await WaitForSeconds{0.5f};
    }
}

Routine AdvertisementManager::secondaryRequestThread() {
    scene().log().line("secondary request loop started");
    // Asks again every 5 s while a flag stays down, whether or not the last load still runs.
    for (;;) {
        if (SecondaryAdNetwork* net = secondary()) {
            // Showing an ad lowers its flag, so this loop also fetches the replacement, at most 5
            // s later, as well as retrying failed loads.
            if (!secondary_interstitialReady) net->preloadInterstitial();
            if (!secondary_rewardedReady) net->loadRewarded();
        }
        co_await WaitForSeconds{5.0f};
    }
}

bool AdvertisementManager::isTimePassedBeforeLastAd() {
    // Any show request counts, rewarded ones included, so the first ad of either kind ends the use
    // of FIRST_AD_TIME. With the default values, an ad can show 7 s after start; if it ends at 40
    // s, the next is due from 63 s.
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
    // With neither flag up, nothing is requested, and the count and the gap stay as they were.
    if (primary_isInterstitialReady)
        primary_showInterstitial();
    else if (secondary_interstitialReady)
        secondary_showInterstitial();
}

void AdvertisementManager::showRewarded(std::function<void()> action) {
    // A callback may remain from an ad that was not watched to the end. Dropping it first keeps it
    // from being paid out together with the new one.
    OnRewardedVideoWatched.clear();
    if (primary_isRewardedReady) {
        OnRewardedVideoWatched.push_back(std::move(action));
        primary_showRewarded();
    } else if (secondary_rewardedReady) {
        OnRewardedVideoWatched.push_back(std::move(action));
        secondary_showRewarded();
    }
}

void AdvertisementManager::showAnyAd() {
    if (!isTimePassedBeforeLastAd()) return;
    // Stays with the last kind while that kind is ready and changes over only when the other is
    // the only one available. The flag starts false, so rewarded ads come first; if only an
    // interstitial is ready, the flag turns true and interstitials are then preferred.
    if (lastShownInterstitial) {
        if (canShowInterstitial()) {
            showInterstitial(true);
        } else if (canShowRewarded()) {
            lastShownInterstitial = false;
            // The callback does nothing: a rewarded ad shown from here gives the player no reward.
            if (!anyAdSwitchReward_) anyAdSwitchReward_ = [] {};
            showRewarded(anyAdSwitchReward_);
        }
    } else {
        if (canShowRewarded()) {
            if (!anyAdKeepReward_) anyAdKeepReward_ = [] {};
            showRewarded(anyAdKeepReward_);
        } else if (canShowInterstitial()) {
            lastShownInterstitial = true;
            showInterstitial(true);
        }
    }
}

void AdvertisementManager::startPeriodicShow() {
    scene().log().line("startPeriodicShow");
    AdvertisementManager* self = this;
    // The timer only asks, and the gap still decides. With the default 23 s gap, an ad that ends
    // 10 s after this call makes the next one due at 33 s, so the tick at 39 s is the first that
    // can show it.
    startRepeating(PERIODIC_TIMER, 7.0f, 8.0f, [self] { self->showInterstitialForInvoke(); });
}

void AdvertisementManager::showInterstitialForInvoke() { showInterstitial(true); }

void AdvertisementManager::clickedButton_1() { showInterstitial(true); }

void AdvertisementManager::clickedButton_2() {
    if (!gettingRewarded_) {
        Log* log = &scene().log();
        gettingRewarded_ = [log] { log->line("Getting Rewarded !"); };
    }
    showRewarded(gettingRewarded_);
}

void AdvertisementManager::secondary_showBanner() {
    if (SecondaryAdNetwork* net = secondary()) net->showBanner(kBannerCentre, kBannerBottom);
}

void AdvertisementManager::primary_showInterstitial() {
    // Lowered before the request, so a ready notification arriving from inside show() raises the
    // flag again and is not overwritten. The other three show methods keep the same order.
    primary_isInterstitialReady = false;
    ++shownAdCount;
    // The default placement is the interstitial one.
    if (PrimaryAdNetwork* net = primary()) net->show();
}

void AdvertisementManager::primary_showRewarded() {
    primary_isRewardedReady = false;
    ++shownAdCount;
    if (PrimaryAdNetwork* net = primary()) net->show(primary_rewarded_placement_id);
}

void AdvertisementManager::secondary_showInterstitial() {
    SecondaryAdNetwork* net = secondary();
    if (secondary_interstitialReady) {
        secondary_interstitialReady = false;
        ++shownAdCount;
        if (net) net->showInterstitial();
    } else if (net) {
        net->preloadInterstitial();
    }
}

void AdvertisementManager::secondary_showRewarded() {
    SecondaryAdNetwork* net = secondary();
    if (secondary_rewardedReady) {
        secondary_rewardedReady = false;
        ++shownAdCount;
        if (net) net->showRewarded();
    } else if (net) {
        net->loadRewarded();
    }
}

void AdvertisementManager::runPendingReward() {
    // Cleared before running, so a handler that asks for another ad keeps its new callback.
    // The two lists trade buffers, so neither has to allocate again; a reward handed out from
    // inside a handler (never done by the game) falls back to a list of its own.
    if (runningRewards_) {
        std::vector<std::function<void()>> pending;
        pending.swap(OnRewardedVideoWatched);
        for (auto& handler : pending)
            if (handler) handler();
        return;
    }
    runningRewards_ = true;
    pendingRewards_.clear();
    // The handlers run from pendingRewards_, so one that calls showRewarded() changes only the
    // other list and cannot invalidate the loop below.
    pendingRewards_.swap(OnRewardedVideoWatched);
    for (auto& handler : pendingRewards_)
        if (handler) handler();
    pendingRewards_.clear();
    runningRewards_ = false;
}

void AdvertisementManager::onPrimaryReady(const std::string& placementId) {
    // Notifications for other placements, such as the banner, change no flag.
    if (placementId == primary_interstitial_placement_id) {
        scene().log().line("primary interstitial is ready");
        primary_isInterstitialReady = true;
    } else if (placementId == primary_rewarded_placement_id) {
        scene().log().line("primary rewarded ad is ready");
        primary_isRewardedReady = true;
    }
}

void AdvertisementManager::onPrimaryDidError(const std::string&) {}

void AdvertisementManager::onPrimaryDidStart(const std::string&) {}

void AdvertisementManager::onPrimaryDidFinish(const std::string& placementId, ShowResult result) {
    // A finished ad of any placement restarts the gap, but only the rewarded placement pays out.
    // An interstitial that was skipped or failed restarts the gap as well. A rewarded ad that was
    // not finished does neither, and its callback stays in the list until the next showRewarded()
    // clears it.
    if (result == ShowResult::Finished) {
        // Set before the reward runs, so a handler that asks for a timed interstitial already
        // meets the new gap.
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
    // Events are matched on their whole text, and one that matches nothing here is ignored. After
    // a failed rewarded load the flag is down, which makes secondaryRequestThread() ask again on
    // its next pass.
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
    // The reward depends on this event alone; the loading events above only move the flags.
    if (ev == "REWARDAPPROVED") {
        scene().log().line("secondary rewarded ad finished");
        lastAdShownTime = now();
        runPendingReward();
    }
}

}  // namespace hl
