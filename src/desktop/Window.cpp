#include "desktop/Window.h"

#include <cstdlib>
#include <cstring>

#include <epoxy/gl.h>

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

// The bounds of the display the window is on (the first display before there is a window).
SDL_Rect displayBounds(SDL_Window* window) {
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) bounds = {0, 0, 0, 0};
    return bounds;
}

}  // namespace

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, bool fullscreen,
                                       std::string& error) {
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
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                         (fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    // Fullscreen is a request to the window manager; with none (a bare X server, a kiosk) the
    // window would keep its windowed size while SDL reports the display's. Made at the
    // display's size, it fills the screen either way.
    const int windowedWidth = width;
    const int windowedHeight = height;
    if (fullscreen) {
        const SDL_Rect bounds = displayBounds(nullptr);
        if (bounds.w > 0 && bounds.h > 0) {
            width = bounds.w;
            height = bounds.h;
        }
    }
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
    return std::unique_ptr<Window>(new Window(window, context, es, windowedWidth, windowedHeight));
}

Window::Window(SDL_Window* window, SDL_GLContext context, bool es, int windowedWidth, int windowedHeight)
    : window_(window),
      context_(context),
      es_(es),
      canQueryReset_(canQueryReset()),
      windowedWidth_(windowedWidth),
      windowedHeight_(windowedHeight) {}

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

// The window is also moved and sized by hand both ways, for the same reason as in create():
// without a window manager nobody acts on the fullscreen request.
void Window::toggleFullscreen() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        return;
    }
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    const SDL_Rect bounds = displayBounds(window_);
    if (bounds.w > 0 && bounds.h > 0) {
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::show() { SDL_ShowWindow(window_); }

}  // namespace hl
