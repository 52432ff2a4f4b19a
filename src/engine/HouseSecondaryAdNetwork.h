#pragma once
// The secondary ad network of our own builds: house ads that report text events, shown by a
// HouseAdPlayer. It behaves as the ad scheduler expects of an event network:
//   - it loads only when asked: preloadInterstitial() reports "LOADEDINTER" or " LOADFAILED",
//     loadRewarded() "LOADEDREWARDED" or "LOADREWARDEDFAILED", tuning.loadSeconds after the
//     request, with the fill chance of the kind. Asking again while a load runs changes nothing;
//     asking while an ad is loaded reports it loaded again. Before initialize() every load fails.
//   - showInterstitial() plays a loaded interstitial and reports "HIDDENINTER" when it closes,
//     run to its end or closed early. showRewarded() plays a loaded rewarded ad and reports
//     "REWARDAPPROVED" only when it ran to its end; closed early, it reports nothing. With
//     nothing loaded (or another ad on screen) a show does nothing. A shown ad is used up.
//   - showBanner() puts the banner strip up at the bottom edge, whatever the position codes.
// Events go to the first component that is a SecondaryAdListener on the first scene object
// named by setEventListener(), looked up when each event is delivered; with no such receiver
// the event is dropped (one log line per name). Every event is delivered from the player's
// frame, on the main loop, never inside the call that caused it. Fill chances come from the
// network's own generator, seeded by `seed`.
//
// The SDK key is not needed by house ads; it is neither kept nor logged.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/HouseAdPlayer.h"
#include "platform/AdNetworks.h"
#include "platform/Random.h"

namespace hl {

class HouseSecondaryAdNetwork : public SecondaryAdNetwork, private HouseAdPlayer::Client {
public:
    // `player` is borrowed and must outlive the network.
    HouseSecondaryAdNetwork(HouseAdPlayer& player, const HouseAdTuning& tuning, std::uint64_t seed);
    ~HouseSecondaryAdNetwork() override;
    HouseSecondaryAdNetwork(const HouseSecondaryAdNetwork&) = delete;
    HouseSecondaryAdNetwork& operator=(const HouseSecondaryAdNetwork&) = delete;

    void setSdkKey(std::string_view key) override;
    void initialize() override;
    void setEventListener(std::string_view objectName) override;
    void preloadInterstitial() override;
    void loadRewarded() override;
    void showInterstitial() override;
    void showRewarded() override;
    void showBanner(int horizontal, int vertical) override;

private:
    enum class State { Idle, Loading, Loaded, Showing };
    enum Kind { kInterstitial = 0, kRewarded = 1 };
    struct Pending {
        float due;
        int kind;                 // for a load's end
        const std::string* event;  // null: a load's end
    };

    void onFrame(float now) override;
    void onAdClosed(bool watchedToEnd) override;
    void load(int kind);
    void show(int kind);
    void send(const std::string& event, float due);
    void deliver(const std::string& event);

    HouseAdPlayer& player_;
    HouseAdTuning tuning_;
    Random random_;
    State state_[2] = {State::Idle, State::Idle};
    int showing_ = -1;
    std::vector<Pending> queue_;
    std::string receiver_;
    std::string missingReported_;  // the receiver name already reported missing
    bool initialized_ = false;
};

}  // namespace hl
