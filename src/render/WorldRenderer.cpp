#include "render/WorldRenderer.h"

#include <cmath>

#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/Renderer.h"

namespace hl {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormal * aNormal;
    // The canvas covers the unit box's top: u along local x, v along local z.
    vUv = aPosition.xz + vec2(0.5);
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uTextured;
uniform sampler2D uTexture;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec4 base = uColor;
    if (uTextured != 0 && n.y > 0.5) base = texture(uTexture, vUv);
    float diffuse = max(dot(n, -uLight), 0.0);
    fragColor = vec4(base.rgb * (0.55 + 0.5 * diffuse), 1.0);
}
)";

// From above, a little from the left and from behind the camera, so the faces a player
// looks at are lit and the sides toward +x shade.
const Vec3 kLight = Vec3{0.45f, -1.0f, 0.35f}.normalized();

constexpr Color kMarkFace{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kMarkEdge{0.10f, 0.11f, 0.18f, 1.0f};

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The inverse transpose of the model's linear part, for normals under non-uniform scale.
void normalMatrix(const Vec3& ex, const Vec3& ey, const Vec3& ez, float out[9]) {
    // For M = [ex ey ez], (M^-1)^T has columns (ey×ez, ez×ex, ex×ey) / det.
    const Vec3 c0 = cross(ey, ez), c1 = cross(ez, ex), c2 = cross(ex, ey);
    const float det = ex.x * c0.x + ex.y * c0.y + ex.z * c0.z;
    const float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    const Vec3 cols[3] = {c0 * inv, c1 * inv, c2 * inv};
    for (int c = 0; c < 3; ++c) {
        out[c * 3 + 0] = cols[c].x;
        out[c * 3 + 1] = cols[c].y;
        out[c * 3 + 2] = cols[c].z;
    }
}

}  // namespace

std::unique_ptr<WorldRenderer> WorldRenderer::create(std::string& error) {
    std::unique_ptr<WorldRenderer> r(new WorldRenderer());
    r->program_.start(kVertex, kFragment);
    r->meshes_ = std::make_unique<Meshes>();
    r->canvases_.reserve(4);
    if (r->poll(error) == GlProgram::State::Failed) return nullptr;
    return r;
}

GlProgram::State WorldRenderer::poll(std::string& error) {
    if (program_.state() != GlProgram::State::Pending) return program_.state();
    std::string why;
    const GlProgram::State state = program_.poll(why);
    if (state == GlProgram::State::Failed) {
        // Driver logs run over several lines; the first says what failed.
        error = "cannot build the world shaders: " + why.substr(0, why.find('\n'));
    } else if (state == GlProgram::State::Ready) {
        uMvp_ = program_.uniform("uMvp");
        uNormal_ = program_.uniform("uNormal");
        uColor_ = program_.uniform("uColor");
        uTextured_ = program_.uniform("uTextured");
        uTexture_ = program_.uniform("uTexture");
        uLight_ = program_.uniform("uLight");
    }
    return state;
}

WorldRenderer::~WorldRenderer() {
    for (const CanvasTexture& c : canvases_) glDeleteTextures(1, &c.texture);
}

Mat4 WorldRenderer::cameraMatrix(const Scene& scene, int drawableWidth, int drawableHeight) {
    const float aspect = drawableHeight > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(drawableHeight) : 1.0f;
    const GameObject* camera = scene.mainCamera();
    float fov = 60.0f, nearPlane = 0.3f, farPlane = 100.0f;
    Vec3 eye{0.0f, 20.0f, 0.0f}, right{1, 0, 0}, up{0, 0, 1}, forward{0, -1, 0};
    if (camera) {
        if (const Camera* lens = camera->getComponent<Camera>()) {
            fov = lens->fieldOfView;
            nearPlane = lens->nearPlane;
            farPlane = lens->farPlane;
        }
        eye = camera->position();
        // Axes from the object's own transform, so they agree with the engine's rotations.
        right = (camera->transformPoint({1, 0, 0}) - eye).normalized();
        up = (camera->transformPoint({0, 1, 0}) - eye).normalized();
        forward = (camera->transformPoint({0, 0, 1}) - eye).normalized();
    }
    if (!(fov > 1.0f && fov < 179.0f)) fov = 60.0f;
    if (!(nearPlane > 0.0f) || !(farPlane > nearPlane)) {
        nearPlane = 0.3f;
        farPlane = 100.0f;
    }
    return Mat4::perspective(fov, aspect, nearPlane, farPlane) * Mat4::view(right, up, forward, eye);
}

GLuint WorldRenderer::textureFor(PaintCanvas& canvas) {
    for (const CanvasTexture& c : canvases_)
        if (c.canvas == &canvas) return c.texture;
    // First sight of this canvas: make its texture and send it whole.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    useLinearClampedSampling();
    canvases_.push_back({&canvas, texture});
    upload(canvas, texture, true);
    canvas.takeDirty();
    return texture;
}

void WorldRenderer::upload(const PaintCanvas& canvas, GLuint texture, bool whole) {
    const int w = canvas.width(), h = canvas.height();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (whole) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas.pixels());
        uploadedBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        return;
    }
    // Rows of a rectangle are strides of the whole canvas; the unpack state picks them out.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    for (int i = 0; i < canvas.dirtyRectCount(); ++i) {
        const TexelRect& r = canvas.dirtyRectAt(i);
        if (r.empty()) continue;
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE,
                        canvas.pixels());
        uploadedBytes_ += static_cast<std::size_t>(r.x1 - r.x0) * static_cast<std::size_t>(r.y1 - r.y0) * 4;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

void WorldRenderer::draw(Scene& scene, ViewInfo& view) {
    const Mat4 viewProjection = cameraMatrix(scene, view.drawableWidth, view.drawableHeight);
    view.viewProjection = viewProjection.m;
    uploadedBytes_ = 0;
    fullCanvasBytes_ = 0;

    glViewport(0, 0, view.drawableWidth, view.drawableHeight);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearColor(0.17f, 0.20f, 0.27f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (program_.state() != GlProgram::State::Ready) return;

    program_.use();
    glUniform3f(uLight_, kLight.x, kLight.y, kLight.z);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    meshes_->bind();

    float normal[9];
    for (GameObject* object : scene.objectsInOrder()) {
        if (object->isDestroyed() || !object->activeInHierarchy()) continue;
        const Renderer* renderer = object->getComponent<Renderer>();
        if (!renderer) continue;
        PaintCanvas* canvas = object->getComponent<PaintCanvas>();
        MeshShape shape = renderer->shape;
        Vec3 o, ex, ey, ez;
        if (canvas) {
            // The paint maps onto an axis-aligned rectangle of the x-z plane (see PaintCanvas),
            // so the ground is drawn as that rectangle, as thick as its collider.
            const BoxCollider* collider = object->getComponent<BoxCollider>();
            const Vec3 scale = object->lossyScale();
            const float thick = collider ? collider->size.y * scale.y : 0.1f;
            o = object->position() + (collider ? Vec3{collider->center.x * scale.x, collider->center.y * scale.y,
                                                      collider->center.z * scale.z}
                                               : Vec3{});
            ex = {canvas->worldSize().x, 0, 0};
            ey = {0, thick, 0};
            ez = {0, 0, canvas->worldSize().y};
            shape = MeshShape::Box;
            const GLuint texture = textureFor(*canvas);
            if (canvas->dirtyRectCount() > 0) upload(*canvas, texture, false);
            // Drawing is the one reader of the dirty list: what was sent is clean.
            canvas->takeDirty();
            fullCanvasBytes_ += static_cast<std::size_t>(canvas->width()) * static_cast<std::size_t>(canvas->height()) * 4;
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(uTextured_, 1);
        } else {
            // Basis images of the object's own transform: exactly the engine's rotation order
            // and scale, whatever its parents do.
            o = object->transformPoint({0, 0, 0});
            ex = object->transformPoint({1, 0, 0}) - o;
            ey = object->transformPoint({0, 1, 0}) - o;
            ez = object->transformPoint({0, 0, 1}) - o;
            glUniform1i(uTextured_, 0);
        }
        const Mat4 model = Mat4::affine(ex, ey, ez, o);
        const Mat4 mvp = viewProjection * model;
        normalMatrix(ex, ey, ez, normal);
        glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m.data());
        glUniformMatrix3fv(uNormal_, 1, GL_FALSE, normal);
        const Color c = renderer->color;
        glUniform4f(uColor_, c.r, c.g, c.b, c.a);
        meshes_->draw(shape);
    }
    if (marked_ && !marked_->isDestroyed() && marked_->activeInHierarchy()) drawMark(viewProjection);
    glBindVertexArray(0);
}

void WorldRenderer::drawMark(const Mat4& viewProjection) {
    const Vec3 o = marked_->transformPoint({0, 0, 0});
    // A pawn's model faces its local -x: its controller turns it to the heading plus 90°.
    Vec3 forward = marked_->transformPoint({-1, 0, 0}) - o;
    forward.y = 0.0f;
    if (forward.sqrMagnitude() < 1e-12f) forward = {0, 0, 1};
    forward = forward.normalized();
    // Just above the ground's top (y = 0), below the pawn's feet; a dark edge under a white
    // face reads on pale ground and on every paint colour.
    const Vec3 ground{o.x, 0.02f, o.z};
    drawFlat(viewProjection, MarkShape::Ring, ground, forward, 1.05f, kMarkEdge);
    drawFlat(viewProjection, MarkShape::Ring, ground + Vec3{0, 0.004f, 0}, forward, 0.95f, kMarkFace);
    const Vec3 ahead = ground + forward * 0.72f;
    drawFlat(viewProjection, MarkShape::Arrow, ahead, forward, 0.5f, kMarkEdge);
    drawFlat(viewProjection, MarkShape::Arrow, ahead + forward * 0.02f + Vec3{0, 0.004f, 0}, forward, 0.34f, kMarkFace);
}

void WorldRenderer::drawFlat(const Mat4& viewProjection, MarkShape shape, Vec3 centre, Vec3 forward, float size,
                             Color color) {
    // Left-handed, y up: right is up × forward.
    const Vec3 right{forward.z, 0.0f, -forward.x};
    const Vec3 ex = right * size, ey{0, 1, 0}, ez = forward * size;
    float normal[9];
    normalMatrix(ex, ey, ez, normal);
    const Mat4 mvp = viewProjection * Mat4::affine(ex, ey, ez, centre);
    glUniform1i(uTextured_, 0);
    glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m.data());
    glUniformMatrix3fv(uNormal_, 1, GL_FALSE, normal);
    glUniform4f(uColor_, color.r, color.g, color.b, color.a);
    meshes_->draw(shape);
}

}  // namespace hl
