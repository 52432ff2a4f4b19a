#pragma once
// Where the world is drawn when it is drawn at fewer pixels than the screen has: a multisampled
// framebuffer of the scaled size, resolved into a texture and stretched onto the screen's own
// framebuffer by one textured triangle (a scaled framebuffer copy takes a slow path in some
// drivers, software ones above all) before the UI is drawn there at full resolution.
// GL ES 3.0 / GL 3.3 alike.
//
// Needs a current GL context for every call and the destructor. Allocates only when the size
// changes; reads no GL state back in a frame.
#include <string>

#include "render/GlProgram.h"

namespace hl {

class WorldTarget {
public:
    WorldTarget() = default;
    ~WorldTarget();
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;

    // Builds the stretching program. False with the driver's words in `error`.
    bool init(std::string& error);
    // Binds the target for a world of `width` × `height` pixels (made or remade at that size).
    // False (and the screen's framebuffer bound) when the driver refuses the buffers; the
    // caller then draws the world straight to the screen.
    bool begin(int width, int height);
    // Puts what was drawn onto the screen's framebuffer (`screenWidth` × `screenHeight`,
    // filtered linearly) and leaves that framebuffer bound, with no blending, depth test on
    // and nothing bound, as the world renderer leaves it.
    void end(int screenWidth, int screenHeight);

private:
    void release();

    GlProgram program_;
    GLint textureLocation_ = -1;
    GLuint vao_ = 0;
    int width_ = 0, height_ = 0;
    GLuint samplesFbo_ = 0, resolveFbo_ = 0;
    GLuint color_ = 0, depth_ = 0, resolved_ = 0;
    bool failed_ = false;
};

}  // namespace hl
