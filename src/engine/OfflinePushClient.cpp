/*
 * Records what start-up passes in and calls the stored handler directly from deliverOpened,
 * whether or not endInit has run.
 */
#include "engine/OfflinePushClient.h"

namespace hl {

void OfflinePushClient::beginInit(std::string_view appId, std::string_view) { appId_.assign(appId); }

void OfflinePushClient::setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) {
    handler_ = std::move(handler);
}

void OfflinePushClient::endInit() {
    // A repeated call stops here, so each client logs the line once.
    if (started_) return;
    started_ = true;
    log_.line("push: no push service is configured for " + host_ + "; the client is started and receives nothing");
}

void OfflinePushClient::deliverOpened(const PushOpenedResult& result) const {
    if (handler_) handler_(result);
}

}  // namespace hl
