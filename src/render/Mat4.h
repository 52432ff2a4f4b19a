#pragma once
// A column-major 4 × 4 matrix for the renderer, laid out as OpenGL takes it. The world is
// left-handed and y-up (the engine's rotations); view space looks along +z with x to the
// right, which is what OpenGL's clip space wants, so no axis is flipped anywhere.
#include <array>
#include <cmath>

#include "platform/Vec3.h"

namespace hl {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
                r.at(row, col) = s;
            }
        return r;
    }
    // The point (x, y, z, 1) through the matrix, divided by w; w itself goes to `wOut`.
    Vec3 project(Vec3 p, float* wOut = nullptr) const {
        const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        if (wOut) *wOut = w;
        return w != 0.0f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }

    // An affine map from its three basis images and its offset (world = x·ex + y·ey + z·ez + o).
    static Mat4 affine(Vec3 ex, Vec3 ey, Vec3 ez, Vec3 offset) {
        Mat4 r;
        const Vec3 cols[4] = {ex, ey, ez, offset};
        for (int c = 0; c < 4; ++c) {
            r.at(0, c) = cols[c].x;
            r.at(1, c) = cols[c].y;
            r.at(2, c) = cols[c].z;
        }
        return r;
    }
    // The inverse of a rigid camera placement (orthonormal right, up, forward at `eye`).
    static Mat4 view(Vec3 right, Vec3 up, Vec3 forward, Vec3 eye) {
        Mat4 r;
        const Vec3 rows[3] = {right, up, forward};
        for (int i = 0; i < 3; ++i) {
            r.at(i, 0) = rows[i].x;
            r.at(i, 1) = rows[i].y;
            r.at(i, 2) = rows[i].z;
            r.at(i, 3) = -(rows[i].x * eye.x + rows[i].y * eye.y + rows[i].z * eye.z);
        }
        return r;
    }
    // Perspective for a view space looking along +z: depth near → -1, far → +1.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
        Mat4 r;
        const float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
        r.at(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
        r.at(3, 2) = 1.0f;
        r.at(3, 3) = 0.0f;
        return r;
    }
};

}  // namespace hl
