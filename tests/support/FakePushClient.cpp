/*
 * Logs the game's calls and keeps the latest opened handler, which open() runs before it returns,
 * so a test can check the effects straight away.
 */
#include "support/FakePushClient.h"

namespace hl {

void FakePushClient::beginInit(std::string_view appId, std::string_view senderId) {
    calls.push_back("beginInit " + std::string(appId) + " [" + std::string(senderId) + "]");
}

void FakePushClient::setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) {
    // Tested before the move below, which leaves `handler` in an unspecified state.
    calls.emplace_back(handler ? "setOpenedHandler" : "setOpenedHandler (none)");
    handler_ = std::move(handler);
}

void FakePushClient::setInFocusDisplaying(PushDisplayMode mode) {
    calls.push_back("setInFocusDisplaying " + std::to_string(static_cast<int>(mode)));
}

bool FakePushClient::open(const PushOpenedResult& result) {
    if (!handler_) return false;
    handler_(result);
    return true;
}

}  // namespace hl
