#pragma once
// Draws the UI's flat shapes and text images as batched quads in framebuffer pixels (origin
// bottom-left, y up). Shapes get rounded, anti-aliased corners in the fragment shader, so a
// panel, a button and a letter all go through one program. Needs a current GL context from
// init() to destruction; owns its program, buffers and a 1×1 white texture.
//
// Use: begin() ... rect()/image() ... end(). begin() sets the state it draws with (blending on,
// depth test, culling and scissor off, its viewport); end() draws what is left and leaves
// blending off, depth test on and no program, buffer, vertex array or texture bound. Neither
// reads GL state back, since a read waits for the GPU.
#include <string>
#include <vector>

#include "platform/Color.h"
#include "render/Gl.h"
#include "render/GlProgram.h"

namespace hl {

class UiPainter {
public:
    UiPainter() = default;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;
    ~UiPainter();

    // Builds the program and buffers. False with the driver's words in `error` on failure.
    // With parallel compile (GlProgram) the program may still be compiling: poll() until
    // Ready before drawing.
    bool init(std::string& error);
    GlProgram::State poll(std::string& error);
    void begin(int framebufferWidth, int framebufferHeight);
    // A filled rectangle with corners rounded by `radius` pixels.
    void rect(float x, float y, float w, float h, Color color, float radius = 0.0f);
    // Only the edge of such a rectangle: a band `width` pixels wide inside it.
    void frame(float x, float y, float w, float h, Color color, float radius, float width);
    // The part [u0, u1] × [v0, v1] of a coverage texture (v = 0 at the image's top row) drawn
    // into the rectangle, tinted with `color`.
    void image(GLuint texture, float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color color);
    void end();
    // Draw calls between the last begin() and end(): one while all text is in one texture.
    int draws() const { return draws_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a, lx, ly, hx, hy, radius, border;
    };
    void quad(GLuint texture, float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color color,
              float radius, bool shape, float border = 0.0f);
    void flush();

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    GLint viewportLocation_ = -1, textureLocation_ = -1;
    GLuint currentTexture_ = 0;
    std::vector<Vertex> vertices_;
    int draws_ = 0;

};

}  // namespace hl
