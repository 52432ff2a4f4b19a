/*
 * Keeps the application id and the handler, and logs on the first endInit() only, since started_
 * turns later calls into no-ops.
 */
#include "web/WebPushClient.h"

namespace hl {

void WebPushClient::beginInit(std::string_view appId, std::string_view) { appId_.assign(appId); }

void WebPushClient::setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) {
    handler_ = std::move(handler);
}

void WebPushClient::endInit() {
    if (started_) return;
    started_ = true;
    log_.line("push: no push service is configured for the browser; the client is started and receives nothing");
}

}  // namespace hl
