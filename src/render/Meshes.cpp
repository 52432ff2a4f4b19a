/*
 * Builds the geometry of the body shapes and ground marks on the CPU and packs it all into one
 * vertex buffer and one 16-bit index buffer behind a single vertex array. The static builds choose
 * a shape and compose it from small helpers that append to a MeshData: flat faces, rings swept
 * about y, and discs. The constructor runs each build once, shifts its indices to the shape's
 * place in the shared buffer and records the slice in ranges_. Drawing then looks up a slice, so
 * bind() has to come before draw().
 */
#include "render/Meshes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace hl {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSegments = 24;  // around y; enough for a smooth silhouette at pawn size

// Six floats per vertex, position then normal; the divisions by 6 and the attribute pointers in
// the constructor rely on this stride.
void vertex(MeshData& m, float x, float y, float z, float nx, float ny, float nz) {
    m.vertices.insert(m.vertices.end(), {x, y, z, nx, ny, nz});
}

// The index the next vertex will get, so callers read it before they append. The 16-bit result
// limits a mesh to indices 0 to 65535.
std::uint16_t vertexCount(const MeshData& m) { return static_cast<std::uint16_t>(m.vertices.size() / 6); }

// Corners go in order around the outline; the quad is split along the diagonal from a to c.
void quad(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

void box(MeshData& m) {
    // Each face: normal and two in-plane axes.
    const float faces[6][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},  {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
        {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, 0, 1, 0, 1, 0, 0},
    };
    for (const auto& f : faces) {
        // Faces share no corners: each adds four vertices with its own normal, 24 in all, which
        // keeps the edges hard.
        const std::uint16_t base = vertexCount(m);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // Half of normal plus or minus both axes: on the +x face, corner (-1, -1) gives (0.5,
            // -0.5, -0.5).
            vertex(m, 0.5f * (f[0] + c[0] * f[3] + c[1] * f[6]), 0.5f * (f[1] + c[0] * f[4] + c[1] * f[7]),
                   0.5f * (f[2] + c[0] * f[5] + c[1] * f[8]), f[0], f[1], f[2]);
        }
        quad(m, base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
             static_cast<std::uint16_t>(base + 3));
    }
}

// Rings of a surface of revolution about y, joined into quads. Each ring is (radius, y,
// normal radial part, normal y part).
void lathe(MeshData& m, const std::vector<std::array<float, 4>>& rings) {
    const std::uint16_t base = vertexCount(m);
    for (const auto& r : rings) {
        // The last step repeats the first position at a full turn, so a ring holds 25 vertices and
        // s + 1 below never has to wrap.
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / kSegments;
            const float c = std::cos(a), sn = std::sin(a);
            vertex(m, r[0] * c, r[1], r[0] * sn, r[2] * c, r[3], r[2] * sn);
        }
    }
    const int stride = kSegments + 1;
    // Neighbouring rings are joined in list order, so they must run along the surface from one end
    // to the other. The i + 1 form also keeps an empty list from underflowing.
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int s = 0; s < kSegments; ++s) {
            const auto at = [&](std::size_t ring, int seg) {
                return static_cast<std::uint16_t>(base + ring * stride + static_cast<std::size_t>(seg));
            };
            quad(m, at(i, s), at(i + 1, s), at(i + 1, s + 1), at(i, s + 1));
        }
    }
}

// A half ellipsoid of radius 0.5 across and `height` up or down, from the pole to the
// equator at `centreY`.
void hemisphere(std::vector<std::array<float, 4>>& rings, float centreY, float height, bool top, int steps) {
    for (int i = 0; i <= steps; ++i) {
        // Top halves run pole to equator and bottom halves equator to pole, so y falls in both and
        // a top followed by a bottom makes one continuous list for lathe().
        const float t = static_cast<float>(top ? i : steps - i) / static_cast<float>(steps);
        const float phi = t * kPi * 0.5f;  // 0 at the pole
        const float y = (top ? 1.0f : -1.0f) * std::cos(phi);
        const float r = std::sin(phi);
        // The normal of an ellipsoid scales the sphere's by the inverse radii.
        const Vec2 n = Vec2{r / 0.5f, y / height}.normalized();
        rings.push_back({0.5f * r, centreY + height * y, n.x, n.y});
    }
}

// A fan around a centre vertex. It has its own rim vertices because their normals point along y,
// while the cylinder's side needs radial ones at the same positions.
void disc(MeshData& m, float y, float ny) {
    const std::uint16_t centre = vertexCount(m);
    vertex(m, 0, y, 0, 0, ny, 0);
    for (int s = 0; s <= kSegments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / kSegments;
        vertex(m, 0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, ny, 0);
    }
    for (int s = 0; s < kSegments; ++s)
        m.indices.insert(m.indices.end(), {centre, static_cast<std::uint16_t>(centre + 1 + s),
                                           static_cast<std::uint16_t>(centre + 2 + s)});
}

}  // namespace

MeshData Meshes::build(MeshShape shape) {
    MeshData m;
    std::vector<std::array<float, 4>> rings;
    switch (shape) {
    case MeshShape::Box:
        box(m);
        break;
    case MeshShape::Sphere:
        hemisphere(rings, 0.0f, 0.5f, true, 8);
        // Each half gives 9 rings and both include the equator; dropping one leaves 17 and avoids
        // a band of zero height.
        rings.pop_back();  // the equator once
        hemisphere(rings, 0.0f, 0.5f, false, 8);
        lathe(m, rings);
        break;
    case MeshShape::Capsule:
        // Rounded ends of a quarter of the height each, so it stays a capsule at any scale.
        hemisphere(rings, 0.25f, 0.25f, true, 6);
        // Here both equators stay: lathe() joins the ring at y = 0.25 to the one at -0.25, and
        // that band is the straight side.
        hemisphere(rings, -0.25f, 0.25f, false, 6);
        lathe(m, rings);
        break;
    case MeshShape::Cylinder:
        rings = {{0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 0.0f}};
        lathe(m, rings);
        disc(m, 0.5f, 1.0f);
        disc(m, -0.5f, -1.0f);
        break;
    }
    return m;
}

MeshData Meshes::build(MarkShape shape) {
    MeshData m;
    if (shape == MarkShape::Ring) {
        constexpr int kRingSegments = 48;  // it lies flat and large on screen
        for (int s = 0; s <= kRingSegments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / kRingSegments;
            vertex(m, 0.34f * std::cos(a), 0, 0.34f * std::sin(a), 0, 1, 0);
            vertex(m, 0.5f * std::cos(a), 0, 0.5f * std::sin(a), 0, 1, 0);
        }
        for (int s = 0; s < kRingSegments; ++s) {
            // Even indices are inner and odd ones outer. The last segment, s = 47, starts at 94
            // and reaches 97, the last of the 98 vertices.
            const auto i = static_cast<std::uint16_t>(2 * s);
            quad(m, i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 3),
                 static_cast<std::uint16_t>(i + 2));
        }
    } else {
        // A chevron: tip ahead, two wings back, a notch between them.
        m.vertices = {0.0f, 0, 0.5f, 0, 1, 0, 0.5f, 0, -0.5f, 0, 1, 0, 0.0f, 0, -0.15f, 0, 1, 0, -0.5f, 0, -0.5f, 0, 1, 0};
        // Split from tip to notch, the only diagonal inside this concave outline; joining the wing
        // ends would fill the notch.
        m.indices = {0, 1, 2, 0, 2, 3};
    }
    return m;
}

Meshes::Meshes() {
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    auto append = [&](const MeshData& d, int slot) {
        // Each mesh counts its vertices from 0, so its indices are shifted by those already
        // stored. All six shapes total 1003 vertices, well within 16 bits.
        const auto base = static_cast<std::uint16_t>(vertices.size() / 6);
        // Recorded before the indices are appended, so firstIndex is where this shape starts. It
        // counts indices, not bytes: the box has 36, so the sphere starts at 36.
        ranges_[slot] = {static_cast<GLsizei>(d.indices.size()), indices.size()};
        vertices.insert(vertices.end(), d.vertices.begin(), d.vertices.end());
        for (std::uint16_t i : d.indices) indices.push_back(static_cast<std::uint16_t>(base + i));
    };
    const MeshShape shapes[4] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder};
    // The enum value is the slot, here and in draw(), so body shapes must stay within 0 to 3,
    // clear of the marks at 4 and 5.
    for (MeshShape shape : shapes) append(build(shape), static_cast<int>(shape));
    append(build(MarkShape::Ring), 4);
    append(build(MarkShape::Arrow), 5);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    // The vertex array remembers this binding, so it must be bound first and stay bound until
    // setup ends.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Captures the buffer now bound to GL_ARRAY_BUFFER as the source of attribute 0, the position;
    // attribute 1 reads the normal three floats later.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

// The GL context must still be current here, as in the constructor.
Meshes::~Meshes() {
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void Meshes::bind() const { glBindVertexArray(vao_); }

void Meshes::draw(MarkShape shape) const {
    const Range& r = ranges_[shape == MarkShape::Ring ? 4 : 5];
    // With an index buffer bound, the pointer argument is a byte offset into it, hence the
    // multiplication by the index size.
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(r.firstIndex * sizeof(std::uint16_t)));
}

void Meshes::draw(MeshShape shape) const {
    const Range& r = ranges_[static_cast<int>(shape)];
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(r.firstIndex * sizeof(std::uint16_t)));
}

}  // namespace hl
