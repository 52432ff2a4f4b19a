#include "desktop/DisplayLoss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include <SDL.h>

namespace hl {

namespace {

// Xlib's IO error handler: called when the connection breaks, and Xlib exits when it returns,
// so it never returns. Only async-signal-safe calls, since the process is half torn down.
extern "C" int onDisplayLost(void*) {
    const char* message = DisplayLoss::kMessage;
    const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
    (void)ignored;
    ::_exit(1);
}

}  // namespace

void DisplayLoss::watch() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL opened libX11 itself; take the handler setter from that copy rather than link our own.
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetIOErrorHandler"));
    if (set) set(onDisplayLost);
    ::dlclose(x11);  // NOLOAD took a reference; SDL's own keeps the library loaded
}

}  // namespace hl
