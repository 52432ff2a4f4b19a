#include "engine/HousePrimaryAdNetwork.h"

#include <algorithm>

namespace hl {

namespace {
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A fair draw in [0, 1) from the top 53 bits: fill 1 always finds an ad, fill 0 never does.
bool draw(Random& random, float chance) {
    const double u = static_cast<double>(random.next() >> 11) * 0x1.0p-53;
    return u < static_cast<double>(chance);
}
}  // namespace

std::vector<HousePrimaryAdNetwork::Placement> HousePrimaryAdNetwork::defaultPlacements() {
    return {{"video", HouseAdKind::Interstitial},
            {"rewardedVideo", HouseAdKind::Rewarded},
            {"bannerPlacement", HouseAdKind::Banner}};
}

HousePrimaryAdNetwork::HousePrimaryAdNetwork(HouseAdPlayer& player, const HouseAdTuning& tuning, std::uint64_t seed,
                                             std::vector<Placement> placements)
    : player_(player), tuning_(tuning), random_(seed), defaultSlot_(kNone), showing_(kNone) {
    for (Placement& p : placements) {
        Slot slot;
        slot.noFill = "house ads: no ad to show for placement " + p.id;
        slot.notReady = "house ads: placement " + p.id + " is not ready";
        slot.placement = std::move(p);
        if (defaultSlot_ == kNone && slot.placement.kind == HouseAdKind::Interstitial) defaultSlot_ = slots_.size();
        slots_.push_back(std::move(slot));
    }
    // Room for every placement's notes at once, so delivering allocates nothing.
    queue_.reserve(4 * slots_.size() + 8);
    listeners_.reserve(4);
    player_.addClient(*this);
}

HousePrimaryAdNetwork::~HousePrimaryAdNetwork() { player_.removeClient(*this); }

void HousePrimaryAdNetwork::addListener(PrimaryAdListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void HousePrimaryAdNetwork::removeListener(PrimaryAdListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // While delivering, the slot is only emptied, so the loop over listeners stays valid.
    if (delivering_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

void HousePrimaryAdNetwork::initialize(std::string_view, bool) {
    if (initialized_) return;
    initialized_ = true;
    for (std::size_t i = 0; i < slots_.size(); ++i) startLoad(i, tuning_.loadSeconds);
}

bool HousePrimaryAdNetwork::isReady(std::string_view placementId) const {
    const std::size_t i = find(placementId);
    return i != kNone && slots_[i].state == State::Ready;
}

void HousePrimaryAdNetwork::showBanner(std::string_view placementId) {
    const std::size_t i = find(placementId);
    if (i == kNone || slots_[i].placement.kind != HouseAdKind::Banner || slots_[i].state != State::Ready) {
        if (i != kNone) post(player_.now(), Note::NotReady, i);
        return;
    }
    player_.showBanner(textOf(HouseAdKind::Banner));
}

void HousePrimaryAdNetwork::show() {
    if (defaultSlot_ == kNone) {
        show("video");
        return;
    }
    show(slots_[defaultSlot_].placement.id);
}

void HousePrimaryAdNetwork::show(std::string_view placementId) {
    const std::size_t i = find(placementId);
    if (i == kNone) {
        unknownPlacement_.assign(placementId);
        post(player_.now(), Note::NotReady, kNone);
        post(player_.now(), Note::Finish, kNone, ShowResult::Failed);
        return;
    }
    Slot& slot = slots_[i];
    if (slot.state != State::Ready || slot.placement.kind == HouseAdKind::Banner) {
        post(player_.now(), Note::NotReady, i);
        post(player_.now(), Note::Finish, i, ShowResult::Failed);
        return;
    }
    if (!player_.play(*this, slot.placement.kind, textOf(slot.placement.kind))) {
        // Another ad is on the screen. This one stays loaded, and says so again: whoever asked
        // has counted it used (the scheduler clears its flag on asking), and without a new
        // "ready" it would never ask for it again in this run.
        post(player_.now(), Note::NotReady, i);
        post(player_.now(), Note::Finish, i, ShowResult::Failed);
        post(player_.now(), Note::Ready, i);
        return;
    }
    slot.state = State::Showing;
    showing_ = i;
    post(player_.now(), Note::Start, i);
}

void HousePrimaryAdNetwork::onAdClosed(bool watchedToEnd) {
    if (showing_ == kNone) return;
    const std::size_t i = showing_;
    showing_ = kNone;
    post(player_.now(), Note::Finish, i, watchedToEnd ? ShowResult::Finished : ShowResult::Skipped);
    // The next ad of this placement loads by itself.
    slots_[i].state = State::Idle;
    startLoad(i, tuning_.loadSeconds);
}

void HousePrimaryAdNetwork::startLoad(std::size_t slot, float delay) {
    slots_[slot].state = State::Loading;
    post(player_.now() + delay, Note::LoadDone, slot);
}

void HousePrimaryAdNetwork::post(float due, Note note, std::size_t slot, ShowResult result) {
    queue_.push_back({due, note, slot, result});
}

void HousePrimaryAdNetwork::onFrame(float now) {
    // Only what was queued before this pass: a listener that asks again from inside a
    // notification hears back in the next frame, so a pass always ends.
    const std::size_t n = queue_.size();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Pending p = queue_[k];
        if (p.due > now) {
            queue_[kept++] = p;
            continue;
        }
        if (p.note == Note::LoadDone) {
            Slot& slot = slots_[p.slot];
            if (slot.state != State::Loading) continue;
            const float fill = slot.placement.kind == HouseAdKind::Rewarded   ? tuning_.rewardedFill
                               : slot.placement.kind == HouseAdKind::Banner ? tuning_.bannerFill
                                                                             : tuning_.interstitialFill;
            if (draw(random_, fill)) {
                slot.state = State::Ready;
                deliver({now, Note::Ready, p.slot, ShowResult::Failed});
            } else {
                deliver({now, Note::NoFill, p.slot, ShowResult::Failed});
                // Added after the pass's entries, so it is kept below.
                queue_.push_back({now + tuning_.retrySeconds, Note::LoadDone, p.slot, ShowResult::Failed});
            }
        } else {
            deliver(p);
        }
    }
    // Entries added during the pass sit after the first n; move them down behind the kept ones.
    const std::size_t added = queue_.size() - n;
    for (std::size_t k = 0; k < added; ++k) queue_[kept + k] = queue_[n + k];
    queue_.resize(kept + added);
}

void HousePrimaryAdNetwork::deliver(const Pending& p) {
    const std::string& id = p.slot == kNone ? unknownPlacement_ : slots_[p.slot].placement.id;
    delivering_ = true;
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        PrimaryAdListener* l = listeners_[i];
        if (!l) continue;
        switch (p.note) {
            case Note::Ready: l->onPrimaryReady(id); break;
            case Note::NoFill: l->onPrimaryDidError(slots_[p.slot].noFill); break;
            case Note::NotReady: l->onPrimaryDidError(p.slot == kNone ? unknownText_ : slots_[p.slot].notReady); break;
            case Note::Start: l->onPrimaryDidStart(id); break;
            case Note::Finish: l->onPrimaryDidFinish(id, p.result); break;
            case Note::LoadDone: break;
        }
    }
    delivering_ = false;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

std::size_t HousePrimaryAdNetwork::find(std::string_view placementId) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].placement.id == placementId) return i;
    return kNone;
}

const char* HousePrimaryAdNetwork::textOf(HouseAdKind kind) const {
    switch (kind) {
        case HouseAdKind::Interstitial: return "Paint the whole arena. Outlast six rivals.";
        case HouseAdKind::Rewarded: return "Stay to the end to earn your reward";
        case HouseAdKind::Banner: return "Hueland: paint the arena, be the last one standing";
    }
    return "";
}

}  // namespace hl
