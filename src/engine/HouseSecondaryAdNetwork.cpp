/*
 * Requests and closing ads never call the receiver directly: they append to one queue, and
 * onFrame() works off what is due, settling loads and delivering texts. Each kind has its own
 * state, going from Idle through Loading, Loaded and Showing back to Idle; a load that finds
 * nothing drops straight to Idle. No load starts by itself, so the caller must ask again after a
 * show or a failure. Both kinds share the player's one screen, so a single showing_ index tells
 * which ad closed.
 */
#include "engine/HouseSecondaryAdNetwork.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

namespace {

// The event texts, exactly as receivers match them; " LOADFAILED" begins with a blank.
const std::string kLoadedInter = "LOADEDINTER";
const std::string kInterFailed = " LOADFAILED";
const std::string kLoadedRewarded = "LOADEDREWARDED";
const std::string kRewardedFailed = "LOADREWARDEDFAILED";
const std::string kHiddenInter = "HIDDENINTER";
const std::string kRewardApproved = "REWARDAPPROVED";

// Indexed by Kind, so the order must match kInterstitial = 0 and kRewarded = 1.
const std::string* const kLoaded[2] = {&kLoadedInter, &kLoadedRewarded};
const std::string* const kFailed[2] = {&kInterFailed, &kRewardedFailed};

bool draw(Random& random, float chance) {
    const double u = static_cast<double>(random.next() >> 11) * 0x1.0p-53;
    return u < static_cast<double>(chance);
}

}  // namespace

HouseSecondaryAdNetwork::HouseSecondaryAdNetwork(HouseAdPlayer& player, const HouseAdTuning& tuning, std::uint64_t seed)
    : player_(player), tuning_(tuning), random_(seed) {
    queue_.reserve(16);
    player_.addClient(*this);
}

HouseSecondaryAdNetwork::~HouseSecondaryAdNetwork() { player_.removeClient(*this); }

void HouseSecondaryAdNetwork::setSdkKey(std::string_view) {}

void HouseSecondaryAdNetwork::initialize() { initialized_ = true; }

void HouseSecondaryAdNetwork::setEventListener(std::string_view objectName) { receiver_.assign(objectName); }

void HouseSecondaryAdNetwork::preloadInterstitial() { load(kInterstitial); }

void HouseSecondaryAdNetwork::loadRewarded() { load(kRewarded); }

void HouseSecondaryAdNetwork::showInterstitial() { show(kInterstitial); }

void HouseSecondaryAdNetwork::showRewarded() { show(kRewarded); }

void HouseSecondaryAdNetwork::showBanner(int, int) {
    // House banners have one place: centred along the bottom edge, which is what the game asks.
    if (initialized_) player_.showBanner("Hueland: six rivals, one arena, your colour");
}

void HouseSecondaryAdNetwork::load(int kind) {
    if (!initialized_) {
        // The state stays Idle, so the same request works once initialize() has run.
        send(*kFailed[kind], player_.now());
        return;
    }
    switch (state_[kind]) {
        case State::Loading:
        case State::Showing: return;
        case State::Loaded: send(*kLoaded[kind], player_.now()); return;
        case State::Idle:
            state_[kind] = State::Loading;
            // The null event marks a load's end; whether an ad was found is drawn only when the
            // entry falls due.
            queue_.push_back({player_.now() + tuning_.loadSeconds, kind, nullptr});
            return;
    }
}

void HouseSecondaryAdNetwork::show(int kind) {
    if (state_[kind] != State::Loaded) return;
    const HouseAdKind what = kind == kRewarded ? HouseAdKind::Rewarded : HouseAdKind::Interstitial;
    const char* text = kind == kRewarded ? "Stay to the end to earn your reward" : "Six rivals. One arena. Your colour.";
    // A refused ad stays Loaded and can be shown later, so the state changes only after play()
    // succeeds.
    if (!player_.play(*this, what, text)) return;
    state_[kind] = State::Showing;
    showing_ = kind;
}

void HouseSecondaryAdNetwork::onAdClosed(bool watchedToEnd) {
    if (showing_ < 0) return;
    const int kind = showing_;
    showing_ = -1;
    state_[kind] = State::Idle;
    if (kind == kInterstitial)
        send(kHiddenInter, player_.now());
    else if (watchedToEnd)
        send(kRewardApproved, player_.now());
}

// Only the address is queued, so `event` must outlive the queue, as the constants above do; the
// kind 0 is a filler.
void HouseSecondaryAdNetwork::send(const std::string& event, float due) { queue_.push_back({due, 0, &event}); }

void HouseSecondaryAdNetwork::onFrame(float now) {
    // Only what was queued before this pass, so a receiver that asks again from inside an
    // event hears back in the next frame.
    const std::size_t n = queue_.size();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // A copy, because a receiver may queue more from inside deliver() and make the vector
        // reallocate.
        const Pending p = queue_[k];
        if (p.due > now) {
            // kept never passes k, so no unread entry is overwritten.
            queue_[kept++] = p;
            continue;
        }
        if (p.event) {
            deliver(*p.event);
        } else if (state_[p.kind] == State::Loading) {
            const float fill = p.kind == kRewarded ? tuning_.rewardedFill : tuning_.interstitialFill;
            const bool found = draw(random_, fill);
            // Set before delivering, so a receiver that shows the ad from inside the event finds
            // it Loaded.
            state_[p.kind] = found ? State::Loaded : State::Idle;
            deliver(found ? *kLoaded[p.kind] : *kFailed[p.kind]);
        }
    }
    const std::size_t added = queue_.size() - n;
    // With n = 3, one entry kept and two added, entries 3 and 4 move to 1 and 2, and the size
    // becomes 3.
    for (std::size_t k = 0; k < added; ++k) queue_[kept + k] = queue_[n + k];
    queue_.resize(kept + added);
}

void HouseSecondaryAdNetwork::deliver(const std::string& event) {
    Scene* scene = player_.scene();
    if (!scene || receiver_.empty()) return;
    if (GameObject* object = scene->find(receiver_)) {
        for (const auto& component : object->components()) {
            if (auto* listener = dynamic_cast<SecondaryAdListener*>(component.get())) {
                listener->onSecondaryEventReceived(event);
                return;
            }
        }
    }
    // Remembers just the last missing name, so repeated misses of one receiver log a single line.
    if (missingReported_ != receiver_) {
        missingReported_ = receiver_;
        scene->log().line("house ads: no receiver for ad events on an object named \"" + receiver_ + "\"");
    }
}

}  // namespace hl
