#pragma once
// A linked GLSL program. Shaders are written once for GLSL ES 3.00 and GLSL 3.30 core: the
// source given here starts after the #version line, which this class adds for the context it
// runs in, so the renderer keeps to what both dialects share.
#include <string>
#include <string_view>

#include "render/Gl.h"

namespace hl {

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    // Compiles and links. On failure returns false and puts the driver's log into `error`.
    bool build(std::string_view vertexBody, std::string_view fragmentBody, std::string& error);
    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    // -1 when the program has no such uniform (the driver may drop unused ones).
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

    // True when the current context is OpenGL ES; decides the #version line.
    static bool contextIsEs();

private:
    GLuint id_ = 0;
};

}  // namespace hl
