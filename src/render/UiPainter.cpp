#include "render/UiPainter.h"

#include <algorithm>
#include <cstddef>

namespace hl {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in float aRadius;
layout(location = 6) in float aBorder;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out float vRadius;
out float vBorder;
void main() {
    vUv = aUv;
    vBorder = aBorder;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vRadius = aRadius;
    gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Coverage from the texture's red channel times the rounded box's signed distance (or the
// band of a frame along its edge). Text quads pass a huge half-size so only the texture
// counts; shapes ignore the texture, so they never break a batch of text from the atlas.
constexpr const char* kFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in float vRadius;
in float vBorder;
out vec4 fragColor;
void main() {
    vec2 q = abs(vLocal) - vHalf + vec2(vRadius);
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vRadius;
    float edge = clamp(0.5 - d, 0.0, 1.0);
    // A frame keeps only the band within vBorder pixels of the edge.
    if (vBorder > 0.0) edge *= clamp(0.5 + d + vBorder, 0.0, 1.0);
    float coverage = vHalf.x > 1e5 ? texture(uTexture, vUv).r : 1.0;
    fragColor = vec4(vColor.rgb, vColor.a * coverage * edge);
}
)";

constexpr std::size_t kInitialQuads = 1024;

}  // namespace

UiPainter::~UiPainter() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
}

bool UiPainter::init(std::string& error) {
    program_.start(kVertex, kFragment);

    GLint previousVao = 0, previousBuffer = 0, previousTexture = 0, previousAlignment = 4;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t initial = kInitialQuads * 6;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(initial * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    const GLint sizes[] = {2, 2, 4, 2, 2, 1, 1};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[i]);
    }
    vertices_.reserve(initial);

    const unsigned char full = 255;
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    glBindVertexArray(static_cast<GLuint>(previousVao));
    return poll(error) != GlProgram::State::Failed;
}

GlProgram::State UiPainter::poll(std::string& error) {
    if (program_.state() != GlProgram::State::Pending) return program_.state();
    const GlProgram::State state = program_.poll(error);
    if (state == GlProgram::State::Ready) {
        viewportLocation_ = program_.uniform("uViewport");
        textureLocation_ = program_.uniform("uTexture");
    }
    return state;
}

void UiPainter::begin(int framebufferWidth, int framebufferHeight) {
    // No state is read back: every glGet waits for the GPU (in a browser, for the GPU process
    // to finish the frame so far), which cost more than the whole frame.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    program_.use();
    glUniform1i(textureLocation_, 0);
    glUniform2f(viewportLocation_, static_cast<float>(framebufferWidth), static_cast<float>(framebufferHeight));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    vertices_.clear();
    currentTexture_ = white_;
    draws_ = 0;
}

void UiPainter::rect(float x, float y, float w, float h, Color color, float radius) {
    if (w <= 0.0f || h <= 0.0f || color.a <= 0.0f) return;
    // One texel for the whole shape: the shader samples whatever texture is bound, and a
    // panel spread over the whole atlas would read it all, texel by scattered texel.
    quad(white_, x, y, w, h, 0.0f, 0.0f, 0.0f, 0.0f, color, radius, true);
}

void UiPainter::frame(float x, float y, float w, float h, Color color, float radius, float width) {
    if (w <= 0.0f || h <= 0.0f || color.a <= 0.0f || width <= 0.0f) return;
    quad(white_, x, y, w, h, 0.0f, 0.0f, 0.0f, 0.0f, color, radius, true, width);
}

void UiPainter::image(GLuint texture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                      Color color) {
    if (w <= 0.0f || h <= 0.0f || color.a <= 0.0f || texture == 0) return;
    quad(texture, x, y, w, h, u0, v0, u1, v1, color, 0.0f, false, 0.0f);
}

void UiPainter::quad(GLuint texture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                     Color c, float radius, bool shape, float border) {
    if (!shape && texture != currentTexture_) {
        flush();
        currentTexture_ = texture;
    }
    const float hx = shape ? w * 0.5f : 1e6f;
    const float hy = shape ? h * 0.5f : 1e6f;
    const float r = shape ? std::min(radius, std::min(hx, hy)) : 0.0f;
    // Corners: local coordinates run from -half to +half across the shape.
    const Vertex bl{x, y, u0, v1, c.r, c.g, c.b, c.a, -w * 0.5f, -h * 0.5f, hx, hy, r, border};
    const Vertex br{x + w, y, u1, v1, c.r, c.g, c.b, c.a, w * 0.5f, -h * 0.5f, hx, hy, r, border};
    const Vertex tl{x, y + h, u0, v0, c.r, c.g, c.b, c.a, -w * 0.5f, h * 0.5f, hx, hy, r, border};
    const Vertex tr{x + w, y + h, u1, v0, c.r, c.g, c.b, c.a, w * 0.5f, h * 0.5f, hx, hy, r, border};
    vertices_.push_back(bl);
    vertices_.push_back(br);
    vertices_.push_back(tr);
    vertices_.push_back(bl);
    vertices_.push_back(tr);
    vertices_.push_back(tl);
}

void UiPainter::flush() {
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, currentTexture_);
    // Fresh storage for each batch: writing over what the last frame's draw still reads would
    // make the driver wait for it.
    // (The data goes with it: a browser clears storage given without data.)
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++draws_;
    vertices_.clear();
}

void UiPainter::end() {
    flush();
    // The state the world renderer also leaves: no blending, depth test on, nothing bound.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace hl
