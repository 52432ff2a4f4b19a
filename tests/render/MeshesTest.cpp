#include "render/Meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hl {
namespace {

// Every shape fills the unit cube (so an object's scale is its size, and a pawn at height 0.5
// stands on the ground), with outward unit normals (or the lighting turns inside out).
TEST(MeshesTest, EveryShapeFillsTheUnitCubeWithOutwardNormals) {
    const struct {
        MeshShape shape;
        const char* name;
    } shapes[] = {{MeshShape::Box, "box"}, {MeshShape::Sphere, "sphere"}, {MeshShape::Capsule, "capsule"},
                  {MeshShape::Cylinder, "cylinder"}};
    for (const auto& s : shapes) {
        const MeshData m = Meshes::build(s.shape);
        ASSERT_EQ(m.vertices.size() % 6, 0u) << s.name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << s.name;
        const std::size_t count = m.vertices.size() / 6;
        ASSERT_GT(count, 0u) << s.name;
        float lo[3] = {1, 1, 1}, hi[3] = {-1, -1, -1};
        for (std::size_t v = 0; v < count; ++v) {
            const float* p = &m.vertices[v * 6];
            const float* n = p + 3;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f) << s.name << " vertex " << v;
            // All four are convex around the origin, so outward means away from it.
            EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.0f) << s.name << " vertex " << v;
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], -0.5f, 1e-4f) << s.name << " axis " << a;
            EXPECT_NEAR(hi[a], 0.5f, 1e-4f) << s.name << " axis " << a;
        }
        for (std::uint16_t i : m.indices) ASSERT_LT(i, count) << s.name;
    }
}

}  // namespace
}  // namespace hl
