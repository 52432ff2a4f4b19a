#include "render/WorldTarget.h"

#include <algorithm>

#include "render/Gl.h"

namespace hl {

WorldTarget::~WorldTarget() { release(); }

void WorldTarget::release() {
    if (samplesFbo_) glDeleteFramebuffers(1, &samplesFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    GLuint buffers[] = {color_, depth_, resolved_};
    for (GLuint b : buffers)
        if (b) glDeleteRenderbuffers(1, &b);
    samplesFbo_ = resolveFbo_ = color_ = depth_ = resolved_ = 0;
    width_ = height_ = 0;
}

bool WorldTarget::begin(int width, int height) {
    if (failed_ || width <= 0 || height <= 0) return false;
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
        glGenFramebuffers(1, &samplesFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // A multisampled picture cannot be stretched in one copy: it is resolved at its own size
        // into a plain one first.
        glGenRenderbuffers(1, &resolved_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolved_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved_);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        if (!complete) {
            release();
            failed_ = true;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        width_ = width, height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, samplesFbo_);
    return true;
}

void WorldTarget::end(int screenWidth, int screenHeight) {
    if (!samplesFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samplesFbo_);
    if (screenWidth == width_ && screenHeight == height_) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace hl
