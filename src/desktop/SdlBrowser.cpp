#include "desktop/SdlBrowser.h"

#include <SDL.h>

#include <string>

namespace hl {

void SdlBrowser::openAddress(std::string_view address) {
    const bool web = address.starts_with("https://") || address.starts_with("http://");
    if (!web) {
        log_.line("browser: only http and https addresses are opened");
        return;
    }
    const std::string text(address);
    if (SDL_OpenURL(text.c_str()) != 0) log_.line(std::string("browser: cannot open the address: ") + SDL_GetError());
}

}  // namespace hl
