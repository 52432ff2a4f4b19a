#pragma once
// The browser's push-notification client. It takes the start-up calls the game makes and keeps
// the opened-notification handler for the page's life. No push service is configured for the
// browser build (a web push service would need a service worker and a server of ours), so
// nothing arrives and the handler is never called. The application id stays in memory only.
#include <functional>
#include <string>

#include "platform/Log.h"
#include "platform/Notifications.h"

namespace hl {

class WebPushClient : public PushClient {
public:
    // `log` is borrowed and must outlive the client.
    explicit WebPushClient(Log& log) : log_(log) {}

    void beginInit(std::string_view appId, std::string_view senderId) override;
    void setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) override;
    // Writes one line saying that no push service is configured.
    void endInit() override;
    void setInFocusDisplaying(PushDisplayMode mode) override { mode_ = mode; }

private:
    Log& log_;
    std::string appId_;
    std::function<void(const PushOpenedResult&)> handler_;
    PushDisplayMode mode_ = PushDisplayMode::InAppAlert;
    bool started_ = false;
};

}  // namespace hl
