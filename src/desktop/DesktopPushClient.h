#pragma once
// The desktop's push-notification client. It takes the start-up calls the game makes, keeps
// the opened-notification handler for the rest of the run and remembers the display mode.
//
// It contacts no server: the desktop build has no push service configured (there is none to
// configure yet), so nothing ever arrives and the handler is never called by the client
// itself. The application id is kept only in memory and never logged.
#include <functional>
#include <string>

#include "platform/Log.h"
#include "platform/Notifications.h"

namespace hl {

class DesktopPushClient : public PushClient {
public:
    // `log` is borrowed and must outlive the client.
    explicit DesktopPushClient(Log& log) : log_(log) {}

    void beginInit(std::string_view appId, std::string_view senderId) override;
    void setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) override;
    // Writes one line saying that no push server is configured.
    void endInit() override;
    void setInFocusDisplaying(PushDisplayMode mode) override;

    bool isStarted() const { return started_; }
    PushDisplayMode inFocusDisplaying() const { return mode_; }
    // Hands `result` to the opened-notification handler, as a push service would when the
    // player opens one of its notifications. On the main loop only; nothing when none is set.
    void deliverOpened(const PushOpenedResult& result) const;

private:
    Log& log_;
    std::string appId_;
    std::function<void(const PushOpenedResult&)> handler_;
    PushDisplayMode mode_ = PushDisplayMode::InAppAlert;
    bool started_ = false;
};

}  // namespace hl
