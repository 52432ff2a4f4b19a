/*
 * Stored values count only once initialized_ is set; until then each lookup returns a copy of the
 * fallback.
 */
#include "engine/MemoryAnalyticsClient.h"

namespace hl {

std::string MemoryAnalyticsClient::getRemoteValue(std::string_view key, std::string_view fallback) const {
    if (!initialized_) return std::string(fallback);
    const auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

}  // namespace hl
