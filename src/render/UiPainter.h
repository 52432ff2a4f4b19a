#pragma once
// Draws the UI's flat shapes and text images as batched quads in framebuffer pixels (origin
// bottom-left, y up). Shapes get rounded, anti-aliased corners in the fragment shader, so a
// panel, a button and a letter all go through one program. Needs a current GL context from
// init() to destruction; owns its program, buffers and a 1×1 white texture.
//
// Use: begin() ... rect()/image() ... end(). begin() saves the GL state it changes and end()
// draws what is left and puts that state back.
#include <array>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "desktop/GlProgram.h"
#include "platform/Color.h"

namespace hl {

class UiPainter {
public:
    UiPainter() = default;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;
    ~UiPainter();

    // Builds the program and buffers. False with the driver's words in `error` on failure.
    bool init(std::string& error);
    void begin(int framebufferWidth, int framebufferHeight);
    // A filled rectangle with corners rounded by `radius` pixels.
    void rect(float x, float y, float w, float h, Color color, float radius = 0.0f);
    // The part [u0, u1] × [v0, v1] of a coverage texture (v = 0 at the image's top row) drawn
    // into the rectangle, tinted with `color`.
    void image(GLuint texture, float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color color);
    void end();

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a, lx, ly, hx, hy, radius;
    };
    void quad(GLuint texture, float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color color,
              float radius, bool shape);
    void flush();

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    GLint viewportLocation_ = -1, textureLocation_ = -1;
    GLuint currentTexture_ = 0;
    std::vector<Vertex> vertices_;
    std::size_t bufferCapacity_ = 0;  // vertices the GL buffer holds

    // The state begin() changes, as it found it.
    struct SavedState {
        GLboolean depthTest, blend, cullFace, scissorTest;
        GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
        GLint program, vertexArray, arrayBuffer, activeTexture, texture2d, unpackAlignment;
        std::array<GLint, 4> viewport;
    } saved_{};
};

}  // namespace hl
