#pragma once
// The two advertising network clients the ad scheduler drives. Every notification is delivered
// on the main loop, between or inside frames, never from another thread.
#include <string>
#include <string_view>

namespace hl {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// What the primary network reports, in this order of declaration.
class PrimaryAdListener {
public:
    virtual ~PrimaryAdListener() = default;
    virtual void onPrimaryReady(const std::string& placementId) = 0;
    virtual void onPrimaryDidError(const std::string& message) = 0;
    virtual void onPrimaryDidStart(const std::string& placementId) = 0;
    virtual void onPrimaryDidFinish(const std::string& placementId, ShowResult result) = 0;
};

// A video-ad service addressed by placement ids. After initialise it loads its placements by
// itself and reports each with onPrimaryReady; after an ad it loads the next by itself.
class PrimaryAdNetwork {
public:
    virtual ~PrimaryAdNetwork() = default;
    // The listener is borrowed; it must stay alive while the network may report.
    virtual void addListener(PrimaryAdListener* listener) = 0;
    virtual void removeListener(PrimaryAdListener* listener) = 0;
    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    virtual bool isReady(std::string_view placementId) const = 0;
    virtual void showBanner(std::string_view placementId) = 0;
    // The default placement, which is the interstitial one.
    virtual void show() = 0;
    virtual void show(std::string_view placementId) = 0;
};

// What the secondary network reports: one short text per event.
class SecondaryAdListener {
public:
    virtual ~SecondaryAdListener() = default;
    virtual void onSecondaryEventReceived(const std::string& ev) = 0;
};

// An ad service that reports what happens as text events ("LOADEDINTER", " LOADFAILED",
// "LOADEDREWARDED", "LOADREWARDEDFAILED", "HIDDENINTER", "REWARDAPPROVED"). It finds its
// receiver by the name of a scene object: the first component of that object that is a
// SecondaryAdListener.
class SecondaryAdNetwork {
public:
    virtual ~SecondaryAdNetwork() = default;
    virtual void setSdkKey(std::string_view key) = 0;
    virtual void initialize() = 0;
    virtual void setEventListener(std::string_view objectName) = 0;
    virtual void preloadInterstitial() = 0;
    virtual void loadRewarded() = 0;
    virtual void showInterstitial() = 0;
    virtual void showRewarded() = 0;
    // Position codes: horizontal -10000 centres, vertical -50000 is the bottom edge.
    virtual void showBanner(int horizontal, int vertical) = 0;
};

}  // namespace hl
