#include "platform/PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/StampKernels.h"
#include "platform/GameObject.h"

namespace hl {

namespace {

// Float to byte, rounded; NaN and anything below 0 become 0.
std::uint8_t toByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

// Clamps in float before converting: a far-off hit must not overflow the int cast.
int clampToInt(float f, int lo, int hi) {
    if (!(f > static_cast<float>(lo))) return lo;
    if (f >= static_cast<float>(hi)) return hi;
    return static_cast<int>(f);
}

// floor without a library call: x86-64's baseline has no rounding instruction.
float floorFast(float f) {
    if (!(std::fabs(f) < 8388608.0f)) return f;
    const float t = static_cast<float>(static_cast<int>(f));
    return t > f ? t - 1.0f : t;
}

// First texel index whose centre (i + 0.5) lies strictly right of `edge`.
float firstCentreAfter(float edge) { return floorFast(edge - 0.5f) + 1.0f; }
// One past the last texel index whose centre lies strictly left of `edge`.
float endCentreBefore(float edge) { return -floorFast(0.5f - edge); }

}  // namespace

PaintCanvas::PaintCanvas(int width, int height, Vec2 worldSize, Color base)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      worldSize_(worldSize),
      base_(base),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), pack(base)) {
    markDirty(0, 0, width_, height_);
}

std::uint32_t PaintCanvas::pack(Color c) {
    const std::uint8_t bytes[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    std::uint32_t texel;
    std::memcpy(&texel, bytes, sizeof texel);
    return texel;
}

Color PaintCanvas::unpack(std::uint32_t texel) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &texel, sizeof texel);
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

// The disc's radius in texels is brush.scale * width, the same in u and v: on a canvas whose
// texels are not square in the world the stamp is an ellipse on the ground (our ground is
// square, so it is round). Coverage of a texel is taken at its centre: 1 within
// hardness * radius, then falling linearly to 0 at the radius.
bool PaintCanvas::paint(const Brush& brush, const RayHit& hit) {
    const Vec3 centre = gameObject().position();
    const float u = (hit.point.x - (centre.x - worldSize_.x * 0.5f)) / worldSize_.x * static_cast<float>(width_);
    const float v = (hit.point.z - (centre.z - worldSize_.y * 0.5f)) / worldSize_.y * static_cast<float>(height_);
    const float radius = brush.scale * static_cast<float>(width_);
    if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(radius) || !(radius > 0.0f)) return false;

    // Texels whose centres lie inside the disc's bounding square, clipped to the canvas.
    const int x0 = clampToInt(firstCentreAfter(u - radius), 0, width_);
    const int x1 = clampToInt(endCentreBefore(u + radius), 0, width_);
    const int y0 = clampToInt(firstCentreAfter(v - radius), 0, height_);
    const int y1 = clampToInt(endCentreBefore(v + radius), 0, height_);
    if (x0 >= x1 || y0 >= y1) return false;

    const float hardness = std::clamp(brush.hardness, 0.0f, 1.0f);
    const float inner = hardness * radius;
    stamp::Job job;
    job.pixels = pixels_.data();
    job.width = width_;
    job.x0 = x0;
    job.y0 = y0;
    job.x1 = x1;
    job.y1 = y1;
    job.u = u;
    job.v = v;
    job.radius = radius;
    job.ring = radius - inner;
    job.r2 = radius * radius;
    job.inner2 = inner * inner;
    job.packed = pack(brush.color);
    // Brush alpha as a weight out of 256; 256 means the interior is simply overwritten.
    job.alphaWeight = static_cast<std::uint32_t>(std::clamp(brush.color.a, 0.0f, 1.0f) * 256.0f + 0.5f);
    job.fadeScale = job.ring > 0.0f ? static_cast<float>(job.alphaWeight) / job.ring : 0.0f;

    // Only what changed goes up to the GPU: a pawn standing still sends nothing.
    const TexelRect changed = stamp::activeKernel()(job);
    markDirty(changed.x0, changed.y0, changed.x1, changed.y1);
    return true;
}

void PaintCanvas::clear() {
    std::fill(pixels_.begin(), pixels_.end(), pack(base_));
    markDirty(0, 0, width_, height_);
}

TexelRect PaintCanvas::takeDirty() {
    TexelRect taken = dirty_;
    dirty_ = {};
    dirtyCount_ = 0;
    return taken;
}

void PaintCanvas::markDirty(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    addDirtyRect({x0, y0, x1, y1});
    if (dirty_.empty()) {
        dirty_ = {x0, y0, x1, y1};
        return;
    }
    dirty_.x0 = std::min(dirty_.x0, x0);
    dirty_.y0 = std::min(dirty_.y0, y0);
    dirty_.x1 = std::max(dirty_.x1, x1);
    dirty_.y1 = std::max(dirty_.y1, y1);
}

namespace {

TexelRect unite(const TexelRect& a, const TexelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

long long area(const TexelRect& r) { return static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0); }

}  // namespace

void PaintCanvas::addDirtyRect(TexelRect r) {
    // A pawn's stamps of one frame overlap each other, so most changes join a rectangle.
    auto touch = [](const TexelRect& a, const TexelRect& b) {
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    };
    // Most stamps fall inside a rectangle already there (a pawn over its own trail): nothing
    // to grow. The rectangles never touch one another, so none other could be folded in.
    for (int i = 0; i < dirtyCount_; ++i) {
        const TexelRect& d = dirtyList_[static_cast<std::size_t>(i)];
        if (d.x0 <= r.x0 && d.y0 <= r.y0 && r.x1 <= d.x1 && r.y1 <= d.y1) return;
    }
    int t = -1;
    long long bestGrowth = 0;
    for (int i = 0; i < dirtyCount_; ++i) {
        const TexelRect& d = dirtyList_[static_cast<std::size_t>(i)];
        if (!touch(d, r) && dirtyCount_ < kMaxDirtyRects) continue;
        const long long growth = area(unite(d, r)) - area(d);
        if (t < 0 || growth < bestGrowth) {
            t = i;
            bestGrowth = growth;
        }
    }
    if (t < 0) {
        dirtyList_[static_cast<std::size_t>(dirtyCount_++)] = r;
        return;
    }
    auto at = [this](int i) -> TexelRect& { return dirtyList_[static_cast<std::size_t>(i)]; };
    at(t) = unite(at(t), r);
    // The grown rectangle may now reach others; fold them in so no texel is sent twice.
    for (int i = 0; i < dirtyCount_;) {
        if (i == t || !touch(at(i), at(t))) {
            ++i;
            continue;
        }
        at(t) = unite(at(t), at(i));
        at(i) = at(--dirtyCount_);
        if (t == dirtyCount_) t = i;
        i = 0;
    }
}

}  // namespace hl
