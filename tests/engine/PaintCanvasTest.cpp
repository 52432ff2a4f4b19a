#include "platform/PaintCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "engine/MemoryKeyValueStore.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

constexpr int kSize = 1024;
constexpr float kWorld = 20.0f;
// Off the origin, so a mapping that ignores the object's position shows.
const Vec3 kGroundAt{5.0f, 0.5f, -3.0f};
const Color kBase{0.0f, 0.0f, 0.0f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

std::array<std::uint8_t, 4> bytesOf(std::uint32_t texel) {
    std::array<std::uint8_t, 4> b{};
    std::memcpy(b.data(), &texel, 4);
    return b;
}

class PaintCanvasTest : public ::testing::Test {
protected:
    PaintCanvasTest() { ground.setPosition(kGroundAt); }

    // World point at the centre of texel (i, j).
    RayHit hitAtTexel(float i, float j) const {
        const float step = kWorld / kSize;
        return hitAt(kGroundAt.x - kWorld / 2 + (i + 0.5f) * step, kGroundAt.z - kWorld / 2 + (j + 0.5f) * step);
    }
    RayHit hitAt(float x, float z) const { return {&ground, {x, 0.5f, z}}; }
    static Brush brush(Color c, float scale = 0.01f, float hardness = 0.8f) { return {c, scale, hardness}; }
    int red(int x, int y) const { return bytesOf(canvas.pixel(x, y))[0]; }
    bool allBase() const {
        const std::uint32_t base = PaintCanvas::pack(kBase);
        return std::all_of(canvas.pixels(), canvas.pixels() + kSize * kSize,
                           [base](std::uint32_t t) { return t == base; });
    }

    CaptureLog log;
    MemoryKeyValueStore store;
    Scene scene{{&log, &store, 1}};
    GameObject& ground = scene.createObject("Ground");
    PaintCanvas& canvas = ground.addComponent<PaintCanvas>(kSize, kSize, Vec2{kWorld, kWorld}, kBase);
};

TEST_F(PaintCanvasTest, StartsAtBaseWithEverythingDirty) {
    EXPECT_TRUE(allBase());
    const TexelRect d = canvas.takeDirty();
    EXPECT_EQ(d.x0, 0);
    EXPECT_EQ(d.y0, 0);
    EXPECT_EQ(d.x1, kSize);
    EXPECT_EQ(d.y1, kSize);
    EXPECT_TRUE(canvas.dirtyRect().empty());
}

TEST_F(PaintCanvasTest, StampAtCentrePaintsCentreOnly) {
    ASSERT_TRUE(canvas.paint(brush(kRed), hitAt(kGroundAt.x, kGroundAt.z)));
    EXPECT_EQ(canvas.pixel(512, 512), PaintCanvas::pack(kRed));
    EXPECT_EQ(canvas.pixel(511, 511), PaintCanvas::pack(kRed));
    for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, kSize - 1}, {0, kSize - 1}, {512 + 30, 512}, {512, 512 - 30}})
        EXPECT_EQ(canvas.pixel(x, y), PaintCanvas::pack(kBase)) << x << "," << y;
}

// Texel (0, 0) is at minimum x and minimum z; u follows x and v follows z.
TEST_F(PaintCanvasTest, WorldAxesMapToTexelAxes) {
    struct Case { int i, j; };
    for (Case c : {Case{100, 900}, Case{900, 100}, Case{40, 40}, Case{1000, 300}}) {
        canvas.clear();
        ASSERT_TRUE(canvas.paint(brush(kRed, 0.005f), hitAtTexel(static_cast<float>(c.i), static_cast<float>(c.j))));
        EXPECT_EQ(red(c.i, c.j), 255) << c.i << "," << c.j;
        // The same spot with the axes swapped or flipped stays untouched.
        EXPECT_EQ(red(c.j, c.i), c.i == c.j ? 255 : 0) << c.i << "," << c.j;
        EXPECT_EQ(red(kSize - 1 - c.i, c.j), 0) << c.i << "," << c.j;
        EXPECT_EQ(red(c.i, kSize - 1 - c.j), 0) << c.i << "," << c.j;
    }
}

TEST_F(PaintCanvasTest, HitOffTheCanvasChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Radius of a 0.02 brush is 20.48 texels = 0.4 world units; all of these are farther off.
    for (RayHit hit : {hitAt(kGroundAt.x + 10.5f, kGroundAt.z), hitAt(kGroundAt.x, kGroundAt.z - 10.5f),
                       hitAt(kGroundAt.x - 11.0f, kGroundAt.z + 11.0f), hitAt(1e30f, -1e30f),
                       hitAt(nan, kGroundAt.z)}) {
        canvas.takeDirty();
        EXPECT_FALSE(canvas.paint(brush(kRed, 0.02f), hit)) << hit.point.x << "," << hit.point.z;
        EXPECT_TRUE(canvas.dirtyRect().empty());
    }
    EXPECT_TRUE(allBase());
}

// A stamp hanging over an edge paints the part on the canvas and the dirty rectangle stays
// inside it, so the renderer never uploads outside the texture. The rectangle holds the texels
// that changed, so where only the disc's narrow end reaches the canvas it is narrower than the
// disc's bounding square.
TEST_F(PaintCanvasTest, StampOverAnEdgeIsClipped) {
    const float left = kGroundAt.x - kWorld / 2, right = kGroundAt.x + kWorld / 2;
    const float low = kGroundAt.z - kWorld / 2, high = kGroundAt.z + kWorld / 2;
    struct Case { float x, z; TexelRect expected; int probeX, probeY; };
    // Radius 20.48 texels; 0.1 world units is 5.12 texels. The probe is a texel well inside
    // the part of the disc that is on the canvas.
    const Case cases[] = {
        {left, kGroundAt.z, {0, 492, 20, 532}, 10, 512},
        {left - 0.1f, kGroundAt.z, {0, 492, 15, 532}, 7, 512},
        {right, high, {1004, 1004, kSize, kSize}, 1014, 1014},
        {kGroundAt.x, low - 0.3f, {499, 0, 525, 5}, 512, 0},
    };
    for (const Case& c : cases) {
        canvas.clear();
        canvas.takeDirty();
        ASSERT_TRUE(canvas.paint(brush(kRed, 0.02f), hitAt(c.x, c.z))) << c.x << "," << c.z;
        const TexelRect d = canvas.takeDirty();
        EXPECT_EQ(d.x0, c.expected.x0) << c.x << "," << c.z;
        EXPECT_EQ(d.y0, c.expected.y0) << c.x << "," << c.z;
        EXPECT_EQ(d.x1, c.expected.x1) << c.x << "," << c.z;
        EXPECT_EQ(d.y1, c.expected.y1) << c.x << "," << c.z;
        EXPECT_EQ(red(c.probeX, c.probeY), 255) << c.x << "," << c.z;
    }
}

TEST_F(PaintCanvasTest, DirtyRectIsTheUnionUntilTaken) {
    canvas.takeDirty();
    // Radius 20.48 texels around a texel centre covers centres from i - 20 to i + 20.
    ASSERT_TRUE(canvas.paint(brush(kRed, 0.02f), hitAtTexel(100, 200)));
    TexelRect d = canvas.dirtyRect();
    EXPECT_EQ(d.x0, 80);
    EXPECT_EQ(d.y0, 180);
    EXPECT_EQ(d.x1, 121);
    EXPECT_EQ(d.y1, 221);

    ASSERT_TRUE(canvas.paint(brush(kRed, 0.02f), hitAtTexel(600, 150)));
    d = canvas.takeDirty();
    EXPECT_EQ(d.x0, 80);
    EXPECT_EQ(d.y0, 130);
    EXPECT_EQ(d.x1, 621);
    EXPECT_EQ(d.y1, 221);

    EXPECT_TRUE(canvas.dirtyRect().empty());
    EXPECT_TRUE(canvas.takeDirty().empty());
}

TEST_F(PaintCanvasTest, ClearRestoresBaseAndMarksAllDirty) {
    canvas.paint(brush(kRed, 0.1f), hitAtTexel(300, 300));
    canvas.paint(brush(kRed, 0.1f), hitAt(kGroundAt.x + 10, kGroundAt.z + 10));
    canvas.takeDirty();
    ASSERT_FALSE(allBase());

    canvas.clear();
    EXPECT_TRUE(allBase());
    const TexelRect d = canvas.takeDirty();
    EXPECT_EQ(d.x0, 0);
    EXPECT_EQ(d.y0, 0);
    EXPECT_EQ(d.x1, kSize);
    EXPECT_EQ(d.y1, kSize);
}

TEST_F(PaintCanvasTest, RadiusFollowsBrushScale) {
    for (float scale : {0.01f, 0.02f, 0.1f}) {
        canvas.clear();
        const float radius = scale * kSize;
        canvas.paint(brush(kRed, scale), hitAtTexel(512, 512));
        const int inside = static_cast<int>(std::lround(radius * 0.5f));
        const int outside = static_cast<int>(std::lround(radius * 1.2f));
        EXPECT_EQ(red(512 + inside, 512), 255) << scale;
        EXPECT_EQ(red(512, 512 - inside), 255) << scale;
        EXPECT_EQ(red(512 - outside, 512), 0) << scale;
        EXPECT_EQ(red(512, 512 + outside), 0) << scale;
    }
}

// Full strength within hardness * radius, then a linear fade to nothing at the radius.
TEST_F(PaintCanvasTest, EdgeFadesLinearlyBeyondTheHardCore) {
    const float radius = 0.1f * kSize;  // 102.4 texels
    canvas.paint(brush(kRed, 0.1f, 0.5f), hitAtTexel(512, 512));
    for (int d : {0, 40, 51, 60, 80, 100, 103, 110}) {
        const float coverage = std::clamp((radius - d) / (radius * 0.5f), 0.0f, 1.0f);
        EXPECT_NEAR(red(512 + d, 512), 255.0f * coverage, 1.5f) << d;
        EXPECT_NEAR(red(512, 512 - d), 255.0f * coverage, 1.5f) << d;
    }
    // A diagonal texel uses its true distance, not the larger axis offset.
    EXPECT_NEAR(red(512 + 60, 512 + 60), 255.0f * (radius - std::sqrt(2.0f) * 60) / (radius * 0.5f), 1.5f);
}

// Hardness 1 leaves no fade ring at all; the edge must not divide by its zero width.
TEST_F(PaintCanvasTest, FullyHardBrushHasACrispEdge) {
    canvas.paint(brush(kRed, 0.02f, 1.0f), hitAtTexel(512, 512));  // radius 20.48
    EXPECT_EQ(red(512 + 20, 512), 255);
    EXPECT_EQ(red(512 - 20, 512), 255);
    EXPECT_EQ(red(512 + 21, 512), 0);
    EXPECT_EQ(red(512 + 14, 512 + 14), 255);  // 19.8 away
    EXPECT_EQ(red(512 + 15, 512 + 15), 0);    // 21.2 away
}

TEST_F(PaintCanvasTest, BrushWithoutSizePaintsNothing) {
    canvas.takeDirty();
    for (float scale : {0.0f, -0.01f, 0.0001f /* a tenth of a texel, between centres */}) {
        EXPECT_FALSE(canvas.paint(brush(kRed, scale), hitAt(kGroundAt.x, kGroundAt.z))) << scale;
        EXPECT_TRUE(canvas.dirtyRect().empty()) << scale;
    }
    EXPECT_TRUE(allBase());
}

TEST_F(PaintCanvasTest, HalfAlphaBrushBlendsHalfway) {
    const Color halfWhite{1.0f, 1.0f, 1.0f, 0.5f};
    canvas.paint(brush(halfWhite), hitAtTexel(512, 512));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(bytesOf(canvas.pixel(512, 512))[c], 127.5f, 1.0f) << c;
    // A second coat closes half of what is left.
    canvas.paint(brush(halfWhite), hitAtTexel(512, 512));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(bytesOf(canvas.pixel(512, 512))[c], 191.25f, 1.5f) << c;
}

TEST(PaintCanvasPackTest, BytesAreRgbaInMemory) {
    struct Case { Color color; std::array<std::uint8_t, 4> bytes; };
    const Case cases[] = {
        {{1, 0, 0, 0}, {255, 0, 0, 0}},
        {{0, 1, 0, 0}, {0, 255, 0, 0}},
        {{0, 0, 1, 0}, {0, 0, 255, 0}},
        {{0, 0, 0, 1}, {0, 0, 0, 255}},
        // Rounded, not truncated; out-of-range and NaN channels are clamped.
        {{0.5f, 0.2f, 2.0f, -1.0f}, {128, 51, 255, 0}},
        {{std::numeric_limits<float>::quiet_NaN(), 0.999f, 0.001f, 1.0f}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        const auto b = bytesOf(PaintCanvas::pack(c.color));
        EXPECT_EQ(b, c.bytes) << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
    }
}

TEST(PaintCanvasPackTest, UnpackThenPackRoundTrips) {
    for (int v = 0; v < 256; ++v) {
        const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                                                   static_cast<std::uint8_t>(v / 3), static_cast<std::uint8_t>(v ^ 0x5a)};
        std::uint32_t texel;
        std::memcpy(&texel, bytes.data(), 4);
        const Color c = PaintCanvas::unpack(texel);
        EXPECT_NEAR(c.r, v / 255.0f, 1e-6f);
        EXPECT_EQ(PaintCanvas::pack(c), texel) << v;
    }
}

// The renderer uploads only the separate dirty rectangles: they must hold every changed texel,
// never overlap (a texel sent twice is wasted), and leave out the ground between far stamps.
TEST_F(PaintCanvasTest, DirtyRectanglesCoverEveryChangeWithoutTheGapsBetween) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> texels;  // stamp centres
        long long maxArea;                            // summed rectangle area may not exceed
    };
    std::vector<std::pair<float, float>> scattered;  // more stamps than rectangles
    for (int i = 0; i < 40; ++i) scattered.push_back({static_cast<float>((i * 397) % 1000 + 12), static_cast<float>((i * 211) % 1000 + 12)});
    std::vector<std::pair<float, float>> trail;  // one pawn's overlapping stamps
    for (int i = 0; i < 30; ++i) trail.push_back({300.0f + static_cast<float>(i) * 3.0f, 500.0f});
    const Case cases[] = {
        {"two far corners", {{20, 20}, {1000, 1000}}, 2 * 22 * 22},
        {"one trail", trail, 110 * 22},
        {"scattered", scattered, kSize * kSize},
    };
    for (const Case& c : cases) {
        canvas.clear();
        canvas.takeDirty();
        const std::vector<std::uint32_t> before(canvas.pixels(), canvas.pixels() + kSize * kSize);
        for (auto [i, j] : c.texels) canvas.paint(brush(kRed), hitAtTexel(i, j));
        const int n = canvas.dirtyRectCount();
        ASSERT_GT(n, 0) << c.what;
        ASSERT_LE(n, PaintCanvas::kMaxDirtyRects) << c.what;
        long long sum = 0;
        for (int a = 0; a < n; ++a) {
            const TexelRect& ra = canvas.dirtyRectAt(a);
            sum += static_cast<long long>(ra.x1 - ra.x0) * (ra.y1 - ra.y0);
            for (int b = a + 1; b < n; ++b) {
                const TexelRect& rb = canvas.dirtyRectAt(b);
                EXPECT_FALSE(ra.x0 < rb.x1 && rb.x0 < ra.x1 && ra.y0 < rb.y1 && rb.y0 < ra.y1) << c.what << " overlap";
            }
        }
        EXPECT_LE(sum, c.maxArea) << c.what;
        int missed = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (canvas.pixel(x, y) == before[static_cast<std::size_t>(y) * kSize + x]) continue;
                bool inside = false;
                for (int a = 0; a < n && !inside; ++a) {
                    const TexelRect& r = canvas.dirtyRectAt(a);
                    inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
                }
                missed += inside ? 0 : 1;
            }
        EXPECT_EQ(missed, 0) << c.what;
        canvas.takeDirty();
        EXPECT_EQ(canvas.dirtyRectCount(), 0) << c.what;
    }
}

}  // namespace
}  // namespace hl
