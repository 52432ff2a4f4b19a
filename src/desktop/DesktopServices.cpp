/*
 * Owns the clients and lends out raw pointers to them, which are valid only while this object
 * lives.
 */
#include "desktop/DesktopServices.h"

#include "desktop/CurlAnalyticsClient.h"
#include "desktop/SdlBrowser.h"

namespace hl {

DesktopServices::DesktopServices(const Settings& settings, Log& log)
    : settings_(settings), log_(log), browser_(std::make_unique<SdlBrowser>(log)),
      analytics_(std::make_unique<CurlAnalyticsClient>(settings.remoteValuesUrl, log)) {}

// Deleting the clients needs their complete types, which the header only forward-declares.
DesktopServices::~DesktopServices() = default;

void DesktopServices::fill(SceneServices& services) {
    services.browser = browser_.get();
    services.analytics = analytics_.get();
}

void DesktopServices::poll() { analytics_->poll(); }

}  // namespace hl
