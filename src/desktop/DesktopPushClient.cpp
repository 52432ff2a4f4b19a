/*
 * Stores what the start-up calls hand over and logs one line, with no network work; a result
 * reaches the stored handler only through deliverOpened.
 */
#include "desktop/DesktopPushClient.h"

namespace hl {

void DesktopPushClient::beginInit(std::string_view appId, std::string_view) { appId_.assign(appId); }

void DesktopPushClient::setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) {
    handler_ = std::move(handler);
}

void DesktopPushClient::endInit() {
    // A repeated call returns here, so the line is logged once per client.
    if (started_) return;
    started_ = true;
    log_.line("push: no push server is configured on the desktop; the client is started and receives nothing");
}

void DesktopPushClient::setInFocusDisplaying(PushDisplayMode mode) { mode_ = mode; }

void DesktopPushClient::deliverOpened(const PushOpenedResult& result) const {
    if (handler_) handler_(result);
}

}  // namespace hl
