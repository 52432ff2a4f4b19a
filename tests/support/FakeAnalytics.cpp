/*
 * Records the ask before looking the key up, so asks for absent keys are counted too.
 */
#include "support/FakeAnalytics.h"

#include "platform/Scene.h"

namespace hl {

std::string FakeAnalytics::getRemoteValue(std::string_view key, std::string_view fallback) const {
    asks.push_back({std::string(key), scene_ ? scene_->time().time : 0.0});
    const auto it = values.find(key);
    return it == values.end() ? std::string(fallback) : it->second;
}

}  // namespace hl
