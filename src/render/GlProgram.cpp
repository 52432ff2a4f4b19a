/*
 * Turns a vertex and a fragment source into a linked GL program, either in one blocking call or
 * begun now and polled later. start() issues the GL work without asking for a result and leaves
 * the object Pending. finish() is where the link status is read, and it ends in Ready or Failed.
 * build() runs the two back to back, while poll() can put the completion flag in front of
 * finish().
 */
#include "render/GlProgram.h"

#include <utility>

namespace hl {

namespace {

// KHR_parallel_shader_compile's query; not in every header this builds with.
constexpr GLenum kCompletionStatus = 0x91B1;

// GLSL wants #version ahead of everything else, so this goes before the body. ES fragment shaders
// have no default float precision, hence the second line there.
std::string header(bool es) {
    return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

// Leaves the compile status unread, since asking here could wait for the compiler.
GLuint compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The shader's log when it did not compile, else empty.
std::string compileError(GLuint shader, GLenum kind) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    // The stage prefix keeps the result non-empty even when the driver gives no log, so finish()
    // can take empty to mean compiled.
    return (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
}

}  // namespace

bool GlProgram::contextIsEs() {
#ifdef __EMSCRIPTEN__
    return true;  // WebGL 2 takes GLSL ES 3.00
#else
    return !epoxy_is_desktop_gl();
#endif
}

GlProgram::GlProgram(GlProgram&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      vertex_(std::exchange(other.vertex_, 0)),
      fragment_(std::exchange(other.fragment_, 0)),
      state_(std::exchange(other.state_, State::Empty)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Without this test, a self-move would delete the very names it is about to take.
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
        vertex_ = std::exchange(other.vertex_, 0);
        fragment_ = std::exchange(other.fragment_, 0);
        state_ = std::exchange(other.state_, State::Empty);
    }
    return *this;
}

GlProgram::~GlProgram() { release(); }

void GlProgram::release() {
    // A shader still attached is only marked here; GL frees it once the program below goes.
    if (vertex_) glDeleteShader(vertex_);
    if (fragment_) glDeleteShader(fragment_);
    if (id_) glDeleteProgram(id_);
    id_ = vertex_ = fragment_ = 0;
    state_ = State::Empty;
}

void GlProgram::start(std::string_view vertexBody, std::string_view fragmentBody) {
    release();
    const std::string head = header(contextIsEs());
    vertex_ = compile(GL_VERTEX_SHADER, head + std::string(vertexBody));
    fragment_ = compile(GL_FRAGMENT_SHADER, head + std::string(fragmentBody));
    id_ = glCreateProgram();
    glAttachShader(id_, vertex_);
    glAttachShader(id_, fragment_);
    // Linking straight away lets a parallel compiler take both stages in one go; a shader that
    // failed makes the link fail, and its own log is read then.
    glLinkProgram(id_);
    state_ = State::Pending;
}

GlProgram::State GlProgram::poll(std::string& error) {
    if (state_ != State::Pending) return state_;
    if (parallel_) {
        // The one query that never waits for the compiler.
        GLint done = 0;
        glGetProgramiv(id_, kCompletionStatus, &done);
        if (!done) return state_;
    }
    return finish(error);
}

GlProgram::State GlProgram::finish(std::string& error) {
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) {
        // A deleted shader lives on while attached, so it is detached first; the linked program no
        // longer needs it.
        glDetachShader(id_, vertex_);
        glDetachShader(id_, fragment_);
        glDeleteShader(vertex_);
        glDeleteShader(fragment_);
        vertex_ = fragment_ = 0;
        state_ = State::Ready;
        return state_;
    }
    error = compileError(vertex_, GL_VERTEX_SHADER);
    if (error.empty()) error = compileError(fragment_, GL_FRAGMENT_SHADER);
    if (error.empty()) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        error = "link: " + log;
    }
    release();
    // Set after release(), which resets the state to Empty.
    state_ = State::Failed;
    return state_;
}

bool GlProgram::build(std::string_view vertexBody, std::string_view fragmentBody, std::string& error) {
    start(vertexBody, fragmentBody);
    // Goes straight to finish(), because poll() could return Pending under parallel compile.
    return finish(error) == State::Ready;
}

}  // namespace hl
