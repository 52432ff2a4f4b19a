#pragma once
// A linked GLSL program. Shaders are written once for GLSL ES 3.00 and GLSL 3.30 core: the
// source given here starts after the #version line, which this class adds for the context it
// runs in, so the renderer keeps to what both dialects share.
//
// Where the context compiles in parallel (KHR_parallel_shader_compile, switched on by the host
// with useParallelCompile), start() only hands the sources over and poll() asks the driver's
// completion flag, which never waits; the link's result is read only once that flag is set,
// so no frame waits for the compiler. Elsewhere poll() reads the result at once, as build() does.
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

    enum class State { Empty, Pending, Ready, Failed };

    // Compiles and links. On failure returns false and puts the driver's log into `error`.
    bool build(std::string_view vertexBody, std::string_view fragmentBody, std::string& error);
    // Compiles and links without reading anything back; poll() says when it is done.
    void start(std::string_view vertexBody, std::string_view fragmentBody);
    // Pending while the driver is still at work (only with parallel compile); Ready once
    // linked; Failed with the driver's log in `error` (said once; later polls stay Failed).
    State poll(std::string& error);
    State state() const { return state_; }
    GLuint id() const { return state_ == State::Ready ? id_ : 0; }
    void use() const { glUseProgram(id()); }
    // -1 when the program has no such uniform (the driver may drop unused ones) or is not
    // linked yet.
    GLint uniform(const char* name) const { return state_ == State::Ready ? glGetUniformLocation(id_, name) : -1; }

    // True when the current context is OpenGL ES; decides the #version line.
    static bool contextIsEs();
    // The host says whether its context compiles in parallel; off by default.
    static void useParallelCompile(bool on) { parallel_ = on; }
    static bool parallelCompile() { return parallel_; }

private:
    void release();
    // Reads the link's result, waiting for the driver if it is still at work.
    State finish(std::string& error);

    GLuint id_ = 0;
    GLuint vertex_ = 0, fragment_ = 0;  // kept until the link is read, for their logs
    State state_ = State::Empty;
    static inline bool parallel_ = false;
};

}  // namespace hl
