#pragma once
// An analytics client whose remote values the test sets, also in the middle of a run: a key
// that is absent answers with the caller's fallback. Every ask is written down with the game
// time of the scene it is attached to, so a test can see how often the game asks.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Analytics.h"

namespace hl {

class Scene;

class FakeAnalytics : public AnalyticsClient {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    void initialize() override { ++initializeCalls; }
    std::string getRemoteValue(std::string_view key, std::string_view fallback) const override;

    void attach(const Scene& scene) { scene_ = &scene; }

    struct Ask {
        std::string key;
        double time;  // the scene's game time; 0 when not attached
    };

    Values values;
    int initializeCalls = 0;
    mutable std::vector<Ask> asks;

private:
    const Scene* scene_ = nullptr;
};

}  // namespace hl
