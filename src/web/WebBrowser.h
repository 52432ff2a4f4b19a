#pragma once
// Opens addresses in a new browser tab that cannot reach back into the game's page
// (noopener, noreferrer). Only http:// and https:// addresses are opened; anything else is
// refused with one log line, so a setting cannot run script in the game's page.
#include "platform/Browser.h"
#include "platform/Log.h"

namespace hl {

class WebBrowser : public Browser {
public:
    // `log` is borrowed and must outlive the browser.
    explicit WebBrowser(Log& log) : log_(log) {}
    void openAddress(std::string_view address) override;

private:
    Log& log_;
};

}  // namespace hl
