#pragma once
// The primary ad network of our own builds: house ads addressed by placement ids, shown by a
// HouseAdPlayer. It behaves as the ad scheduler expects of a placement network:
//   - initialize() starts loading every placement; each load takes tuning.loadSeconds and
//     finds an ad with the fill chance of its kind. A found ad is reported with onPrimaryReady;
//     a load that finds nothing reports onPrimaryDidError and tries again after
//     tuning.retrySeconds.
//   - show(id) of a ready placement plays its ad: onPrimaryDidStart, then onPrimaryDidFinish
//     with Finished (run to its end) or Skipped (closed early). Then the placement loads its
//     next ad by itself. show() of a placement that is not ready, or while another ad is on
//     screen, reports onPrimaryDidError and onPrimaryDidFinish with Failed.
//   - show() without a placement plays the first interstitial placement ("video").
//   - showBanner(id) of a ready banner placement puts the banner strip up; it stays.
// Every notification is delivered from the player's frame, on the main loop, never inside
// the call that caused it. Fill chances are drawn from the network's own generator, seeded
// by `seed`, so a run replays exactly and the scene's random draws stay untouched.
//
// The game id given to initialize() is not needed by house ads; it is neither kept nor logged.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/HouseAdPlayer.h"
#include "platform/AdNetworks.h"
#include "platform/Random.h"

namespace hl {

class HousePrimaryAdNetwork : public PrimaryAdNetwork, private HouseAdPlayer::Client {
public:
    struct Placement {
        std::string id;
        HouseAdKind kind;
    };
    // "video" (interstitial), "rewardedVideo" (rewarded), "bannerPlacement" (banner).
    static std::vector<Placement> defaultPlacements();

    // `player` is borrowed and must outlive the network.
    HousePrimaryAdNetwork(HouseAdPlayer& player, const HouseAdTuning& tuning, std::uint64_t seed,
                          std::vector<Placement> placements = defaultPlacements());
    ~HousePrimaryAdNetwork() override;
    HousePrimaryAdNetwork(const HousePrimaryAdNetwork&) = delete;
    HousePrimaryAdNetwork& operator=(const HousePrimaryAdNetwork&) = delete;

    // A listener may be removed from inside one of its own notifications.
    void addListener(PrimaryAdListener* listener) override;
    void removeListener(PrimaryAdListener* listener) override;
    // Once; later calls change nothing.
    void initialize(std::string_view gameId, bool testMode) override;
    bool isReady(std::string_view placementId) const override;
    void showBanner(std::string_view placementId) override;
    void show() override;
    void show(std::string_view placementId) override;

private:
    enum class State { Idle, Loading, Ready, Showing };
    enum class Note { LoadDone, Ready, NoFill, NotReady, Start, Finish };
    struct Slot {
        Placement placement;
        State state = State::Idle;
        std::string noFill;    // the error texts, made once
        std::string notReady;
    };
    struct Pending {
        float due;
        Note note;
        std::size_t slot;
        ShowResult result;
    };

    void onFrame(float now) override;
    void onAdClosed(bool watchedToEnd) override;
    void startLoad(std::size_t slot, float delay);
    void post(float due, Note note, std::size_t slot, ShowResult result = ShowResult::Failed);
    void deliver(const Pending& p);
    void failShow(std::size_t slot, const std::string& why);
    std::size_t find(std::string_view placementId) const;  // npos when unknown
    const char* textOf(HouseAdKind kind) const;

    HouseAdPlayer& player_;
    HouseAdTuning tuning_;
    Random random_;
    std::vector<Slot> slots_;
    std::vector<Pending> queue_;
    std::vector<PrimaryAdListener*> listeners_;
    std::size_t defaultSlot_;
    std::size_t showing_;
    bool initialized_ = false;
    bool delivering_ = false;
    std::string unknownPlacement_;
    const std::string unknownText_ = "house ads: unknown placement";
};

}  // namespace hl
