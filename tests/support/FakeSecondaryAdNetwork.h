#pragma once
// A secondary ad network driven by the test: it writes down every call and delivers the events
// the test emits to the receiver it was given by object name, found in the scene at delivery
// (the first SecondaryAdListener component of that object), as a real one does.
#include <string>
#include <string_view>
#include <vector>

#include "platform/AdNetworks.h"

namespace hl {

class Scene;

class FakeSecondaryAdNetwork : public SecondaryAdNetwork {
public:
    void setSdkKey(std::string_view key) override;
    void initialize() override;
    void setEventListener(std::string_view objectName) override;
    void preloadInterstitial() override;
    void loadRewarded() override;
    void showInterstitial() override;
    void showRewarded() override;
    void showBanner(int horizontal, int vertical) override;

    // The scene in which the receiver is looked up; borrowed.
    void attach(Scene& scene) { scene_ = &scene; }
    // Delivers one event. Returns false when no receiver was found (none set, no such object,
    // or no listener on it), and then nothing happens.
    bool emit(const std::string& ev);

    // Calls in order: "setSdkKey <key>", "initialize", "setEventListener <name>",
    // "preloadInterstitial", "loadRewarded", "showInterstitial", "showRewarded",
    // "showBanner <h> <v>".
    std::vector<std::string> calls;

private:
    Scene* scene_ = nullptr;
    std::string listenerName_;
};

}  // namespace hl
