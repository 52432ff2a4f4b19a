#pragma once
// Rotation and affine helpers behind GameObject's transform. Euler angles are degrees, applied
// z first, then x, then y (R = Ry * Rx * Rz).
#include "platform/Angles.h"
#include "platform/Vec3.h"

namespace hl {

struct Mat3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static Mat3 fromEuler(Vec3 degrees);
    static Mat3 scale(Vec3 s);
    Vec3 toEuler() const;  // each angle in [0, 360)
    Mat3 transposed() const;
    bool inverse(Mat3& out) const;  // false when singular
    friend Mat3 operator*(const Mat3& a, const Mat3& b);
    friend Vec3 operator*(const Mat3& a, Vec3 v);
};

// Local-to-world map of an object: p_world = linear * p_local + offset.
struct Affine {
    Mat3 linear;
    Vec3 offset;
    Vec3 apply(Vec3 p) const { return linear * p + offset; }
};

}  // namespace hl
