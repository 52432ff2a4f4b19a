/*
 * Forwards accepted addresses to the page and logs refusals.
 */
#include "web/WebBrowser.h"

#include <string>

#include "engine/WebAddress.h"
#include "web/WebBridge.h"

namespace hl {

void WebBrowser::openAddress(std::string_view address) {
    if (!isWebAddress(address)) {
        log_.line("browser: not opening an address that is not http:// or https://");
        return;
    }
    // The page reads up to a NUL, which a string_view may lack.
    hlweb_open_tab(std::string(address).c_str());
}

}  // namespace hl
