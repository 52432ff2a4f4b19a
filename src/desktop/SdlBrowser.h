#pragma once
// Opens addresses with the desktop's default handler.
#include "platform/Browser.h"
#include "platform/Log.h"

namespace hl {

class SdlBrowser : public Browser {
public:
    explicit SdlBrowser(Log& log) : log_(log) {}
    // Only http and https addresses are handed on: anything else could start a local program.
    void openAddress(std::string_view address) override;

private:
    Log& log_;
};

}  // namespace hl
