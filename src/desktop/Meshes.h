#pragma once
// The four body shapes a Renderer can ask for, built once and kept in one vertex buffer.
// Every shape is centred on its object's origin: Box is the unit cube, Sphere has diameter 1,
// Capsule and Cylinder have diameter 1 and height 2 along y (the conventions the scene's
// sizes were authored with). Vertices carry a position and an outward unit normal.
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

#include "platform/Renderer.h"

namespace hl {

// CPU side of one shape: interleaved x, y, z, nx, ny, nz and triangle indices.
struct MeshData {
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

class Meshes {
public:
    static MeshData build(MeshShape shape);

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

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    Range ranges_[4];
};

}  // namespace hl
