#pragma once
// An analytics client with remote configuration values.
#include <string>
#include <string_view>

namespace hl {

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    // Starts fetching remote values by itself, from its own configuration. Returns at once.
    virtual void initialize() = 0;
    // The value fetched for `key`, or `fallback` while none has arrived or the key has none.
    // Never blocks.
    virtual std::string getRemoteValue(std::string_view key, std::string_view fallback) const = 0;
};

}  // namespace hl
