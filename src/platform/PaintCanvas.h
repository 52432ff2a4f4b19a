#pragma once
// A paintable surface: an RGBA texture on the CPU mapped onto a rectangle of the x-z plane,
// centred on the object's world position. Texel (0, 0) lies at the rectangle's minimum x and
// minimum z; u grows with x, v with z. The renderer uploads only the dirty rectangle.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/BoxCollider.h"
#include "platform/Brush.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Vec3.h"

namespace hl {

// Half-open texel rectangle [x0, x1) × [y0, y1).
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class PaintCanvas : public Behaviour<PaintCanvas> {
public:
    // `worldSize` is the rectangle's extent along x and z; `base` is the unpainted look.
    PaintCanvas(int width, int height, Vec2 worldSize, Color base);

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 worldSize() const { return worldSize_; }
    Color baseColor() const { return base_; }

    // Stamps the brush's disc at the hit point, blended over what is there. Returns true when
    // the disc covered at least one texel of the canvas, false when it fell wholly outside.
    // Allocates nothing.
    bool paint(const Brush& brush, const RayHit& hit);
    // Restores the base look everywhere.
    void clear();

    // Texels as packed RGBA8 (byte order r, g, b, a), row by row from minimum z.
    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    static std::uint32_t pack(Color c);
    static Color unpack(std::uint32_t texel);

    // Union of everything changed since the last takeDirty(); empty if nothing changed.
    TexelRect dirtyRect() const { return dirty_; }
    TexelRect takeDirty();
    // The same changes as a few separate rectangles, so an upload need not cover the space
    // between far-apart stamps. A change that overlaps or touches a rectangle joins it; when
    // all kMaxDirtyRects are in use it joins the one that grows least. takeDirty() empties it.
    static constexpr int kMaxDirtyRects = 16;
    int dirtyRectCount() const { return dirtyCount_; }
    const TexelRect& dirtyRectAt(int i) const { return dirtyList_[static_cast<std::size_t>(i)]; }

private:
    void markDirty(int x0, int y0, int x1, int y1);
    void addDirtyRect(TexelRect r);

    int width_;
    int height_;
    Vec2 worldSize_;
    Color base_;
    std::vector<std::uint32_t> pixels_;
    TexelRect dirty_;
    std::array<TexelRect, kMaxDirtyRects> dirtyList_{};
    int dirtyCount_ = 0;
};

}  // namespace hl
