#pragma once
// The OpenGL entry points the renderer uses: loaded through libepoxy on the desktop, linked
// directly in the browser, where WebGL 2 is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace hl {

// Linear filtering and clamped edges for the texture bound to GL_TEXTURE_2D: every texture of
// ours is drawn at or near its size and never tiled.
inline void useLinearClampedSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace hl
