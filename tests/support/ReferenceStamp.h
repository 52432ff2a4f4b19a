#pragma once
// The ground's brush stamp exactly as it was first written (texel by texel over the whole disc,
// four at a time on x86), kept as the yardstick for the faster one: PaintCanvas must leave the
// very same bytes after any sequence of stamps.
#include <cstdint>
#include <vector>

#include "platform/Brush.h"
#include "platform/PaintCanvas.h"
#include "platform/Vec3.h"

namespace hl::test {

struct ReferenceCanvas {
    int width = 0, height = 0;
    Vec2 worldSize{};
    Vec3 centre{};  // the ground object's world position
    std::vector<std::uint32_t> pixels;

    ReferenceCanvas(int w, int h, Vec2 world, Vec3 at, Color base)
        : width(w), height(h), worldSize(world), centre(at),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), PaintCanvas::pack(base)) {}

    // The stamp's result and what it returned; `box` gets the rectangle it marked dirty.
    bool paint(const Brush& brush, Vec3 hitPoint, TexelRect* box = nullptr);
};

}  // namespace hl::test
