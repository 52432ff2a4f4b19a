#pragma once
// Small value types shared by game and engine: positions, directions, screen points.
#include <cmath>

namespace hl {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Unit vector; anything of length 0.00001 or less becomes zero.
    Vec2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vec2{x / m, y / m} : Vec2{};
    }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    Vec3& operator+=(Vec3 b) { x += b.x; y += b.y; z += b.z; return *this; }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector; anything of length 0.00001 or less becomes zero.
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vec3{x / m, y / m, z / m} : Vec3{};
    }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

    // Approximate equality, as game code expects of positions: squared distance below 1e-10.
    friend bool operator==(Vec3 a, Vec3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
    // Exact component-wise comparison, for tests and bookkeeping.
    bool same(Vec3 b) const { return x == b.x && y == b.y && z == b.z; }
};

}  // namespace hl
