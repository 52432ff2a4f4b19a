/*
 * Hands web addresses to SDL; a refused address or a failed open leaves one log line.
 */
#include "desktop/SdlBrowser.h"

#include <SDL.h>

#include <string>

#include "engine/WebAddress.h"

namespace hl {

void SdlBrowser::openAddress(std::string_view address) {
    if (!isWebAddress(address)) {
        log_.line("browser: only http and https addresses are opened");
        return;
    }
    // SDL_OpenURL needs a terminated string, which a view does not promise.
    const std::string text(address);
    if (SDL_OpenURL(text.c_str()) != 0) log_.line(std::string("browser: cannot open the address: ") + SDL_GetError());
}

}  // namespace hl
