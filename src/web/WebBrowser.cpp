#include "web/WebBrowser.h"

#include <string>

#include "web/WebBridge.h"

namespace hl {

void WebBrowser::openAddress(std::string_view address) {
    const bool web = address.starts_with("https://") || address.starts_with("http://");
    if (!web || address.find('\0') != std::string_view::npos) {
        log_.line("browser: not opening an address that is not http:// or https://");
        return;
    }
    hlweb_open_tab(std::string(address).c_str());
}

}  // namespace hl
