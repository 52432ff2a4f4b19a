#pragma once
// Where the world is drawn when it is drawn at fewer pixels than the screen has: a multisampled
// framebuffer of the scaled size, resolved into a texture and stretched onto the screen's own
// framebuffer by one textured triangle (a scaled framebuffer copy takes a slow path in some
// drivers, software ones above all) before the UI is drawn there at full resolution.
// GL ES 3.0 / GL 3.3 alike.
//
// Needs a current GL context for every call and the destructor. Allocates only when the size
// changes; reads no GL state back in a frame. Whether the driver took new buffers is asked
// only once a fence set after a frame's last draw (endFrame) has passed: asked at once, the
// question waits for the driver to make them (a software GPU took 10 to 50 ms for the first
// ones), and asked while the driver is still behind, it waits for every frame queued. Until
// then the world is drawn into them unasked.
#include <string>

#include "render/GlProgram.h"

namespace hl {

class WorldTarget {
public:
    WorldTarget() = default;
    ~WorldTarget();
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;

    // Builds the stretching program (with parallel compile it may still be compiling: poll()).
    // False with the driver's words in `error`.
    bool init(std::string& error);
    // Ready once the program is linked; Failed with `error` set when it did not.
    GlProgram::State poll(std::string& error);
    // Binds the target for a world of `width` × `height` pixels (made or remade at that size).
    // False (and the screen's framebuffer bound) when the driver refused the buffers, found
    // out a frame or two after they were made; the caller then draws the world straight to
    // the screen.
    bool begin(int width, int height);
    // Puts what was drawn onto the screen's framebuffer (`screenWidth` × `screenHeight`,
    // filtered linearly) and leaves that framebuffer bound, with no blending, depth test on
    // and nothing bound, as the world renderer leaves it.
    void end(int screenWidth, int screenHeight);
    // After the frame's last draw (the UI's too): lets begin() ask about new buffers once the
    // driver has caught up. Without it they are never asked about.
    void endFrame();

private:
    void release();
    // Asks whether the buffers are complete once the fence after their first frames passed.
    bool confirm();

    GlProgram program_;
    GLint textureLocation_ = -1;
    GLuint vao_ = 0;
    int width_ = 0, height_ = 0;
    GLuint samplesFbo_ = 0, resolveFbo_ = 0;
    GLuint color_ = 0, depth_ = 0, resolved_ = 0;
    bool failed_ = false;
    bool unconfirmed_ = false;  // made, not yet asked whether complete
    GLsync fence_ = nullptr;
};

}  // namespace hl
