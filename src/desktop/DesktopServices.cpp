#include "desktop/DesktopServices.h"

#include "desktop/SdlBrowser.h"

namespace hl {

DesktopServices::DesktopServices(const Settings& settings, Log& log)
    : settings_(settings), log_(log), browser_(std::make_unique<SdlBrowser>(log)) {}

DesktopServices::~DesktopServices() = default;

void DesktopServices::fill(SceneServices& services) { services.browser = browser_.get(); }

void DesktopServices::poll() {}

}  // namespace hl
