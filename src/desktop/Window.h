#pragma once
// The SDL2 window and its OpenGL context: 3.3 core where the driver has it, else OpenGL ES
// 3.0; functions are loaded through libepoxy. High-DPI aware, resizable, vsync where the
// driver allows it.
//
// Owns SDL's video subsystem for its lifetime: create() initialises it, the destructor
// deletes the context, closes the window and quits SDL.
#include <SDL.h>

#include <memory>
#include <string>

namespace hl {

class Window {
public:
    // Opens a window of `width` × `height` points titled `title`, hidden until show(). With
    // `fitDisplay` (a size nobody asked for) it is scaled down, keeping its shape, to fit the
    // display's usable area with room for a title bar. It can be made no smaller than
    // kMinimumSize a side (or its own size, when that is smaller). Returns nullptr and sets
    // `error` to one line when there is no display or no usable GL context.
    static std::unique_ptr<Window> create(const std::string& title, int width, int height, bool fullscreen,
                                          bool fitDisplay, std::string& error);
    // Below this the screens' text shrinks past reading.
    static constexpr int kMinimumSize = 320;

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    bool isEs() const { return es_; }  // the context is OpenGL ES 3.0
    // Size in points (mouse coordinates) and in framebuffer pixels.
    void size(int& width, int& height) const;
    void drawableSize(int& width, int& height) const;
    // Switches between a window and desktop fullscreen (F11); back in a window it has the
    // size and place it had before.
    void toggleFullscreen();
    void swap();
    // Maps the window: the game shows it once its first picture is ready to draw at once.
    void show();
    // True once the driver reports that the GL context was reset (a GPU hang or a driver
    // restart). The context is asked for as a robust one so that a reset is reported; drivers
    // without the query never report one. HUELAND_TEST_LOSE_CONTEXT set in the environment
    // reports a loss at once, so tests can follow the way out.
    bool contextLost() const;

private:
    Window(SDL_Window* window, SDL_GLContext context, bool es);
    void setFullscreen(bool on);

    SDL_Window* window_;
    SDL_GLContext context_;
    bool es_;
    bool canQueryReset_;
    bool windowManager_;  // one runs, and acts on fullscreen
    SDL_Rect windowed_{0, 0, 0, 0};  // where to come back to from fullscreen when none does
};

}  // namespace hl
