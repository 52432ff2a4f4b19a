/*
 * Converts between Euler degrees and 3x3 matrices acting on column vectors, and provides the
 * products, transpose and inverse to combine and undo them. In a * b, b acts on the vector first.
 * toEuler reads back the entries that fromEuler fills, so the two must change together.
 */
#include "engine/Rotation.h"

#include <cmath>
#include <numbers>

namespace hl {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

Mat3 Mat3::fromEuler(Vec3 d) {
    const float cx = std::cos(d.x * kDegToRad), sx = std::sin(d.x * kDegToRad);
    const float cy = std::cos(d.y * kDegToRad), sy = std::sin(d.y * kDegToRad);
    const float cz = std::cos(d.z * kDegToRad), sz = std::sin(d.z * kDegToRad);
    Mat3 r;
    r.m[0][0] = cy * cz + sy * sx * sz;
    r.m[0][1] = -cy * sz + sy * sx * cz;
    r.m[0][2] = sy * cx;
    r.m[1][0] = cx * sz;
    r.m[1][1] = cx * cz;
    r.m[1][2] = -sx;
    r.m[2][0] = -sy * cz + cy * sx * sz;
    r.m[2][1] = sy * sz + cy * sx * cz;
    r.m[2][2] = cy * cx;
    return r;
}

Mat3 Mat3::scale(Vec3 s) {
    Mat3 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Vec3 Mat3::toEuler() const {
    // Rounding can carry this entry just past 1, where asin would return NaN.
    const float sx = std::fmax(-1.0f, std::fmin(1.0f, -m[1][2]));
    const float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[0][2], m[2][2]);
        z = std::atan2(m[1][0], m[1][1]);
    } else {  // gimbal lock: fold z into y
        // With x near 90 or -90, cos x is almost 0 and the entries used above carry no usable
        // angle. Only y - z (at 90) or y + z (at -90) can be recovered: (90, 30, 10) comes back as
        // (90, 20, 0), the same rotation.
        y = std::atan2(-m[2][0], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(x * kRadToDeg), wrapDegrees(y * kRadToDeg), wrapDegrees(z * kRadToDeg)};
}

Mat3 Mat3::transposed() const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    return r;
}

bool Mat3::inverse(Mat3& out) const {
    const auto& a = m;
    // Cofactors of the first row: they give the determinant and then serve as the inverse's first
    // column.
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // The limit is absolute, so a uniform scale of 0.00001 (determinant 1e-15) also counts as
    // singular; out is then left untouched.
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.m[0][0] = c00 * inv;
    out.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out.m[1][0] = c01 * inv;
    out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out.m[2][0] = c02 * inv;
    out.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    return true;
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

Vec3 operator*(const Mat3& a, Vec3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

}  // namespace hl
