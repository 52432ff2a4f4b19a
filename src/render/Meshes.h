#pragma once
// The four body shapes a Renderer can ask for and two ground marks, built once and kept in one
// vertex buffer.
// Every shape fills the unit cube centred on its object's origin, so an object's scale is its
// size: a pawn of scale (0.2, 1, 0.3) at height 0.5 stands on the ground, one unit tall, and
// the scale pickup's (0.2, 2, 0.5) makes it twice as tall. Sphere and Cylinder have diameter 1;
// Capsule's rounded ends take a quarter of its height each. Round shapes stand along y.
// Vertices carry a position and an outward unit normal.
#include <cstdint>
#include <vector>

#include "platform/Renderer.h"
#include "platform/Vec3.h"
#include "render/Gl.h"

namespace hl {

// CPU side of one shape: interleaved x, y, z, nx, ny, nz and triangle indices.
struct MeshData {
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// Flat marks the renderer lays on the ground, facing up in the x-z plane within the unit
// square: a ring (inner radius 0.34, outer 0.5) and an arrow pointing along +z.
enum class MarkShape { Ring, Arrow };

class Meshes {
public:
    static MeshData build(MeshShape shape);
    static MeshData build(MarkShape shape);

    // A slice of the shared index buffer.
    struct Range {
        GLsizei count = 0;
        std::size_t firstIndex = 0;
    };

    // Needs a current GL context; uploads all four shapes into one VAO.
    Meshes();
    ~Meshes();
    Meshes(const Meshes&) = delete;
    Meshes& operator=(const Meshes&) = delete;

    // Binds the shared VAO; draw() then draws one shape with the bound program.
    void bind() const;
    void draw(MeshShape shape) const;
    void draw(MarkShape shape) const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    Range ranges_[6];  // the four body shapes, then the two marks
};

}  // namespace hl
