#pragma once
// The push-notification client of a build with no push service configured (the desktop and
// the browser today: there is no server of ours to send). It takes the start-up calls the game
// makes, keeps the opened-notification handler for the run and remembers the display mode;
// nothing ever arrives, so the handler is called only through deliverOpened. The application
// id is kept in memory only and never logged.
#include <functional>
#include <string>
#include <string_view>

#include "platform/Log.h"
#include "platform/Notifications.h"

namespace hl {

class OfflinePushClient : public PushClient {
public:
    // `log` is borrowed and must outlive the client; `host` names the build in the log line
    // ("the desktop", "the browser").
    OfflinePushClient(Log& log, std::string_view host) : log_(log), host_(host) {}

    void beginInit(std::string_view appId, std::string_view senderId) override;
    void setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) override;
    // Writes one line saying that no push service is configured.
    void endInit() override;
    void setInFocusDisplaying(PushDisplayMode mode) override { mode_ = mode; }

    bool isStarted() const { return started_; }
    PushDisplayMode inFocusDisplaying() const { return mode_; }
    // Hands `result` to the opened-notification handler, as a push service would when the
    // player opens one of its notifications. On the main loop only; nothing when none is set.
    void deliverOpened(const PushOpenedResult& result) const;

private:
    Log& log_;
    std::string host_;
    std::string appId_;
    std::function<void(const PushOpenedResult&)> handler_;
    PushDisplayMode mode_ = PushDisplayMode::InAppAlert;
    bool started_ = false;
};

}  // namespace hl
