#pragma once
// A push client that writes down its calls and lets the test open a notification, which calls
// the handler the game set (if any).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Notifications.h"

namespace hl {

class FakePushClient : public PushClient {
public:
    void beginInit(std::string_view appId, std::string_view senderId) override;
    void setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) override;
    void endInit() override { calls.emplace_back("endInit"); }
    void setInFocusDisplaying(PushDisplayMode mode) override;

    // Returns false when no handler is set.
    bool open(const PushOpenedResult& result);

    // "beginInit <app id> [<sender id>]", "setOpenedHandler" or "setOpenedHandler (none)",
    // "endInit", "setInFocusDisplaying <mode number>".
    std::vector<std::string> calls;

private:
    std::function<void(const PushOpenedResult&)> handler_;
};

}  // namespace hl
