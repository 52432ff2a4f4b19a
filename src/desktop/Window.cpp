#include "desktop/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <epoxy/gl.h>

#include "desktop/WindowIcon.h"

namespace hl {

namespace {

constexpr const char* kNoDisplay =
    "no display found (DISPLAY/WAYLAND_DISPLAY unset or unreachable); try 'hueland simulate' to play headless";

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

SDL_GLContext tryContext(SDL_Window* window, bool es, bool robust) {
    SDL_GL_ResetAttributes();
    if (robust) {
        // Asks the driver to report a reset instead of carrying on with a dead context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    return SDL_GL_CreateContext(window);
}

// A robust context where the driver offers one, a plain one otherwise.
SDL_GLContext tryContext(SDL_Window* window, bool es) {
    if (SDL_GLContext context = tryContext(window, es, true)) return context;
    return tryContext(window, es, false);
}

bool canQueryReset() {
    if (epoxy_is_desktop_gl())
        return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_robustness") ||
               epoxy_has_gl_extension("GL_KHR_robustness");
    return epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_KHR_robustness") ||
           epoxy_has_gl_extension("GL_EXT_robustness");
}

// Fullscreen is a request to the window manager. On X there may be none (a bare X server, a
// kiosk): then nobody acts on it, the window keeps its size and SDL reports the display's.
// An EWMH window manager announces itself on the root window; Wayland always has one.
bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_WINDOW && count == 1;
}

}  // namespace

namespace {
// `width` × `height` scaled down, keeping its shape, to fit the usable area with a margin for
// the window's frame; unchanged when it fits.
void fitInto(int& width, int& height, int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0 || width <= 0 || height <= 0) return;
    // Room to spare: the title bar and borders a window manager adds lie outside the size,
    // and it may place the frame, not the window, where it was asked. A 1080-pixel screen
    // still takes the whole 960.
    constexpr int kFrameRoom = 100;
    const double scale = std::min({1.0, static_cast<double>(usableWidth - kFrameRoom / 2) / width,
                                   static_cast<double>(usableHeight - kFrameRoom) / height});
    if (scale >= 1.0) return;
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
}
}  // namespace

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, bool fullscreen,
                                       bool fitDisplay, std::string& error) {
    // Left to itself SDL falls back to its offscreen and dummy drivers, which open "windows"
    // nobody sees; those count as no display unless asked for by name (SDL_VIDEODRIVER).
    const bool driverChosen = envSet("SDL_VIDEODRIVER");
    if (!driverChosen) {
        // Only the systems the environment points at (a bare console last), so an unreachable
        // display gives our one line and not the noise of every other driver probing.
        std::string drivers;
        if (envSet("WAYLAND_DISPLAY")) drivers += "wayland,";
        if (envSet("DISPLAY")) drivers += "x11,";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, (drivers + "KMSDRM").c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = kNoDisplay;
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        error = kNoDisplay;
        return nullptr;
    }
    // A 960-point-high window on a 768-pixel laptop screen would put its title bar, and the
    // menu's foot, off the screen.
    SDL_Rect usable{0, 0, 0, 0};
    if (fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0) fitInto(width, height, usable.w, usable.h);
    // Fullscreen is set once the window exists, when it is known who will act on it.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    // The attributes must be set before the window exists for the first try to count.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, flags);
    if (!window) {
        SDL_Quit();
        error = kNoDisplay;
        return nullptr;
    }
    // HUELAND_GLES=1 skips the desktop profile, to check the renderer on the shared subset.
    const char* forceEs = std::getenv("HUELAND_GLES");
    bool es = false;
    SDL_GLContext context = forceEs && std::strcmp(forceEs, "1") == 0 ? nullptr : tryContext(window, false);
    if (!context) {
        // Some drivers (and EGL-only systems) need the window recreated for a new profile.
        SDL_DestroyWindow(window);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  flags);
        if (window) {
            es = true;
            context = tryContext(window, true);
        }
    }
    if (!context) {
        error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    std::string iconError;
    if (!setWindowIcon(window, iconError) && !iconError.empty())
        std::cerr << "hueland: " << iconError << "; the window keeps the desktop's icon\n";
    SDL_SetWindowMinimumSize(window, std::min(width, kMinimumSize), std::min(height, kMinimumSize));
    std::unique_ptr<Window> made(new Window(window, context, es));
    if (fullscreen) made->setFullscreen(true);
    return made;
}

Window::Window(SDL_Window* window, SDL_GLContext context, bool es)
    : window_(window),
      context_(context),
      es_(es),
      canQueryReset_(canQueryReset()),
      windowManager_(windowManagerRuns(window)) {}

bool Window::contextLost() const {
    if (std::getenv("HUELAND_TEST_LOSE_CONTEXT")) return true;  // the tests' way to lose one
    return canQueryReset_ && glGetGraphicsResetStatus() != GL_NO_ERROR;
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Window::size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::toggleFullscreen() {
    setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
}

// With no window manager the window is moved and sized by hand as well, both ways. With one,
// that would fight it: it keeps the windowed place itself.
void Window::setFullscreen(bool on) {
    if (!on) {
        SDL_SetWindowFullscreen(window_, 0);
        if (!windowManager_) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
        return;
    }
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (!windowManager_ && display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::show() { SDL_ShowWindow(window_); }

}  // namespace hl
