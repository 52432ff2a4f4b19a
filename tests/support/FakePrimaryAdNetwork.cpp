/*
 * Logs what the game calls and lets the test play the network's side, reporting to the listeners
 * in the order they were added. The reports themselves are not logged. Listeners are borrowed
 * pointers that must outlive their registration, and they must not add or remove listeners during
 * a report, because the loops walk the live list.
 */
#include "support/FakePrimaryAdNetwork.h"

#include <algorithm>

namespace hl {

void FakePrimaryAdNetwork::addListener(PrimaryAdListener* listener) {
    calls.emplace_back("addListener");
    listeners.push_back(listener);
}

void FakePrimaryAdNetwork::removeListener(PrimaryAdListener* listener) {
    calls.emplace_back("removeListener");
    // Drops every entry of this listener, even if it was added twice; an unknown one changes
    // nothing.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void FakePrimaryAdNetwork::initialize(std::string_view gameId, bool testMode) {
    calls.push_back("initialize " + std::string(gameId) + (testMode ? " 1" : " 0"));
}

bool FakePrimaryAdNetwork::isReady(std::string_view placementId) const {
    // Asked from a routine; written down so a test can see the retries.
    calls.push_back("isReady " + std::string(placementId));
    return ready_.find(placementId) != ready_.end();
}

void FakePrimaryAdNetwork::showBanner(std::string_view placementId) { calls.push_back("showBanner " + std::string(placementId)); }

void FakePrimaryAdNetwork::show() { calls.emplace_back("show"); }

// Showing leaves the placement ready; only finish() clears that.
void FakePrimaryAdNetwork::show(std::string_view placementId) { calls.push_back("show " + std::string(placementId)); }

void FakePrimaryAdNetwork::makeReady(const std::string& placement, bool report) {
    // Set before the report, so a listener that asks isReady in its callback gets true.
    ready_.insert(placement);
    if (report)
        for (PrimaryAdListener* l : listeners) l->onPrimaryReady(placement);
}

void FakePrimaryAdNetwork::finish(const std::string& placement, ShowResult result) {
    // Cleared before the report for the same reason. A placement that was not ready is still
    // reported as finished.
    if (auto it = ready_.find(placement); it != ready_.end()) ready_.erase(it);
    for (PrimaryAdListener* l : listeners) l->onPrimaryDidFinish(placement, result);
}

void FakePrimaryAdNetwork::error(const std::string& message) {
    for (PrimaryAdListener* l : listeners) l->onPrimaryDidError(message);
}

void FakePrimaryAdNetwork::started(const std::string& placement) {
    for (PrimaryAdListener* l : listeners) l->onPrimaryDidStart(placement);
}

}  // namespace hl
