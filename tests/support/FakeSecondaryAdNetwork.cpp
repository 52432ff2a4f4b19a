/*
 * Logs the game's calls and passes test events to the listener by object name. A delivery needs
 * both attach() and setEventListener() to have been called, in either order; emitted events are
 * not logged.
 */
#include "support/FakeSecondaryAdNetwork.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace hl {

void FakeSecondaryAdNetwork::setSdkKey(std::string_view key) { calls.push_back("setSdkKey " + std::string(key)); }
void FakeSecondaryAdNetwork::initialize() { calls.emplace_back("initialize"); }

void FakeSecondaryAdNetwork::setEventListener(std::string_view objectName) {
    calls.push_back("setEventListener " + std::string(objectName));
    // Keeps its own copy of the name, not a pointer to the object, so the object may be created or
    // replaced after this call.
    listenerName_ = objectName;
}

void FakeSecondaryAdNetwork::preloadInterstitial() { calls.emplace_back("preloadInterstitial"); }
void FakeSecondaryAdNetwork::loadRewarded() { calls.emplace_back("loadRewarded"); }
void FakeSecondaryAdNetwork::showInterstitial() { calls.emplace_back("showInterstitial"); }
void FakeSecondaryAdNetwork::showRewarded() { calls.emplace_back("showRewarded"); }

void FakeSecondaryAdNetwork::showBanner(int horizontal, int vertical) {
    calls.push_back("showBanner " + std::to_string(horizontal) + " " + std::to_string(vertical));
}

bool FakeSecondaryAdNetwork::emit(const std::string& ev) {
    if (!scene_ || listenerName_.empty()) return false;
    GameObject* object = scene_->find(listenerName_);
    // A missing object and an object without a listener both end as null here, and the caller gets
    // false.
    SecondaryAdListener* receiver = object ? object->getComponent<SecondaryAdListener>() : nullptr;
    if (!receiver) return false;
    receiver->onSecondaryEventReceived(ev);
    return true;
}

}  // namespace hl
