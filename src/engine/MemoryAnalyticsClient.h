#pragma once
// An AnalyticsClient whose remote values are given up front: for the simulator, which fetches
// once before a run so the run replays from its seed, and for tests.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/Analytics.h"

namespace hl {

class MemoryAnalyticsClient : public AnalyticsClient {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    MemoryAnalyticsClient() = default;
    explicit MemoryAnalyticsClient(Values values) : values_(std::move(values)) {}

    // The values count as fetched from the first call on.
    void initialize() override { initialized_ = true; }
    // The given value for `key` once initialize() has been called; `fallback` before, or when
    // the key has none.
    std::string getRemoteValue(std::string_view key, std::string_view fallback) const override;

    bool initialized() const { return initialized_; }

private:
    Values values_;
    bool initialized_ = false;
};

}  // namespace hl
