#pragma once
// A hidden window with a GL 3.3 core context on SDL's offscreen driver (and a depth buffer when
// asked), for tests that draw for real with no display; a test is skipped where no such
// context can be made. A fixture that
// makes GL objects of its own calls SetUp first (and returns when IsSkipped()), and frees them
// before calling TearDown.
#include <gtest/gtest.h>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Mesa's software renderer keeps allocations for the life of the process from code it
// compiled at run time, which the leak checker cannot name; GL calls run with it looking away.
#define HL_GL_LEAKS_IGNORED __lsan::ScopedDisabler glLeaksIgnored
#else
#define HL_GL_LEAKS_IGNORED
#endif

namespace hl {

class OffscreenGlTest : public testing::Test {
protected:
    // Where the leak checker looks away: in the set-up, the tear-down and the test's own
    // HL_GL_LEAKS_IGNORED scopes, or from set-up to tear-down for a test whose every step draws
    // (memory errors are still caught).
    enum class GlLeaks { ignoredInScopes, ignoredThroughout };

    OffscreenGlTest(const char* title, int width, int height, GlLeaks leaks = GlLeaks::ignoredInScopes,
                    int depthBits = 0)
        : title_(title), width_(width), height_(height), depthBits_(depthBits), leaks_(leaks) {}

    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        if (leaks_ == GlLeaks::ignoredThroughout) {
            __lsan_disable();
            lsanDisabled_ = true;
        }
#endif
        HL_GL_LEAKS_IGNORED;
        // Video stays up for the whole run: quitting it unloads the GL driver, and the leak
        // checker then reports the driver's own still-held memory as ours.
        static const bool video = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }();
        if (!video) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        if (depthBits_ > 0) SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits_);
        window_ = SDL_CreateWindow(title_, 0, 0, width_, height_, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    }

    void TearDown() override {
        {
            HL_GL_LEAKS_IGNORED;
            if (context_) SDL_GL_DeleteContext(context_);
            if (window_) SDL_DestroyWindow(window_);
        }
#if defined(__SANITIZE_ADDRESS__)
        if (lsanDisabled_) __lsan_enable();
#endif
    }

private:
    const char* title_;
    int width_, height_, depthBits_;
    [[maybe_unused]] GlLeaks leaks_;
    [[maybe_unused]] bool lsanDisabled_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace hl
