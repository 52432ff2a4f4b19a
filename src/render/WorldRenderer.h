#pragma once
// Draws the 3D world of a scene: every active object with a Renderer, in its material colour
// and world transform, lit by one directional light and an ambient term, seen through the
// scene's main camera (its object's position and rotation, its Camera lens). An object with a
// PaintCanvas is drawn as a flat box of the canvas's size with the paint on its top face.
//
// Paint reaches the GPU as it changes: a canvas is uploaded whole the first time it is seen
// (and after clear()), then each frame only its dirty rectangles, nothing when there are none.
//
// Needs a current GL context for create(), draw() and the destructor. Draws with depth test on
// and no blending into the bound framebuffer. Allocates nothing per frame once every canvas
// has been seen.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "render/Gl.h"
#include "render/GlProgram.h"
#include "render/Mat4.h"
#include "render/Meshes.h"
#include "frontend/ViewInfo.h"

namespace hl {

class PaintCanvas;

class WorldRenderer {
public:
    // nullptr and `error` set (one line) when the shaders do not build. With parallel compile
    // (GlProgram) the renderer may come back still compiling: poll() until Ready before draw().
    static std::unique_ptr<WorldRenderer> create(std::string& error);
    // Ready once the program is linked; Failed with `error` set (one line) when it did not.
    GlProgram::State poll(std::string& error);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // The main camera's projection × view for a drawable of `view`'s size. Without a main
    // camera: looking down at the origin from above.
    static Mat4 cameraMatrix(const Scene& scene, int drawableWidth, int drawableHeight);

    // Sets view.viewProjection from the camera, clears the frame and draws the world (only the
    // clear before poll() said Ready).
    void draw(Scene& scene, ViewInfo& view);
    // The pawn to mark as the player's: a ring on the ground round it and an arrow ahead of it
    // along its heading, drawn whenever it is active. Null: no mark. Borrowed; must stay valid
    // while set.
    void markPlayer(const GameObject* pawn) { marked_ = pawn; }

    // Paint bytes sent to the GPU in the last draw(), and what a whole-canvas upload of every
    // canvas would have been.
    std::size_t uploadedBytes() const { return uploadedBytes_; }
    std::size_t fullCanvasBytes() const { return fullCanvasBytes_; }

private:
    WorldRenderer() = default;
    struct CanvasTexture {
        const PaintCanvas* canvas = nullptr;
        GLuint texture = 0;
    };
    GLuint textureFor(PaintCanvas& canvas);
    void upload(const PaintCanvas& canvas, GLuint texture, bool whole);
    void drawMark(const Mat4& viewProjection);
    void drawFlat(const Mat4& viewProjection, MarkShape shape, Vec3 centre, Vec3 forward, float size, Color color);

    GlProgram program_;
    std::unique_ptr<Meshes> meshes_;
    GLint uMvp_ = -1, uNormal_ = -1, uColor_ = -1, uTextured_ = -1, uTexture_ = -1, uLight_ = -1;
    std::vector<CanvasTexture> canvases_;
    const GameObject* marked_ = nullptr;
    std::size_t uploadedBytes_ = 0;
    std::size_t fullCanvasBytes_ = 0;
};

}  // namespace hl
