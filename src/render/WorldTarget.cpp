#include "render/WorldTarget.h"

#include "render/Gl.h"

#include <algorithm>

namespace hl {

namespace {

// One triangle covering the screen, its corners made from the vertex number (no buffer).
constexpr const char* kVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
uniform sampler2D uWorld;
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = texture(uWorld, vUv);
}
)";

}  // namespace

WorldTarget::~WorldTarget() {
    release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool WorldTarget::init(std::string& error) {
    program_.start(kVertex, kFragment);
    glGenVertexArrays(1, &vao_);
    return poll(error) != GlProgram::State::Failed;
}

GlProgram::State WorldTarget::poll(std::string& error) {
    if (program_.state() != GlProgram::State::Pending) return program_.state();
    const GlProgram::State state = program_.poll(error);
    if (state == GlProgram::State::Ready) textureLocation_ = program_.uniform("uWorld");
    return state;
}

bool WorldTarget::confirm() {
    if (!unconfirmed_ || !fence_) return true;
    GLint status = GL_UNSIGNALED;
    GLsizei length = 0;
    glGetSynciv(fence_, GL_SYNC_STATUS, 1, &length, &status);
    if (status != GL_SIGNALED) return true;
    glDeleteSync(fence_);
    fence_ = nullptr;
    unconfirmed_ = false;
    // The driver is done with everything up to the last frame's end: these answer at once.
    // Until now the world went into the buffers unasked; had they been refused, those few
    // frames showed no world, and from here it is drawn straight to the screen.
    glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) return true;
    release();
    failed_ = true;
    return false;
}

void WorldTarget::release() {
    if (fence_) glDeleteSync(fence_);
    fence_ = nullptr;
    unconfirmed_ = false;
    if (samplesFbo_) glDeleteFramebuffers(1, &samplesFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    GLuint buffers[] = {color_, depth_};
    for (GLuint b : buffers)
        if (b) glDeleteRenderbuffers(1, &b);
    if (resolved_) glDeleteTextures(1, &resolved_);
    samplesFbo_ = resolveFbo_ = color_ = depth_ = resolved_ = 0;
    width_ = height_ = 0;
}

bool WorldTarget::begin(int width, int height) {
    if (failed_ || !vao_ || width <= 0 || height <= 0 || program_.state() != GlProgram::State::Ready) return false;
    if (!confirm()) return false;
    if (width != width_ || height != height_) {
        release();
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);  // once per size, not per frame
        const GLsizei samples = std::min(4, std::max(0, static_cast<int>(maxSamples)));
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &samplesFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        // The multisampled picture is resolved at its own size into a texture to stretch.
        glGenTextures(1, &resolved_);
        glBindTexture(GL_TEXTURE_2D, resolved_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        useLinearClampedSampling();
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved_, 0);
        width_ = width, height_ = height;
        unconfirmed_ = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
    return true;
}

void WorldTarget::end(int screenWidth, int screenHeight) {
    if (!samplesFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samplesFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    program_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolved_);
    glUniform1i(textureLocation_, 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
}

void WorldTarget::endFrame() {
    if (!unconfirmed_) return;
    // Only the newest fence counts: once it has passed, nothing of ours is left for the
    // driver to do, so asking costs a round trip and no wait.
    if (fence_) glDeleteSync(fence_);
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // a fence never sent would never pass
}

}  // namespace hl
