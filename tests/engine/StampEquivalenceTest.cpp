// The stamp skips texels that already hold its colour and works eight, four or one texel at a
// time depending on the CPU. None of that may show: after any sequence of stamps the canvas holds
// the bytes the first, texel-by-texel stamp left (support/ReferenceStamp), on every version the
// CPU runs, and the dirty rectangles hold every texel that changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/MemoryKeyValueStore.h"
#include "engine/StampKernels.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"
#include "support/ReferenceStamp.h"

namespace hl {
namespace {

// Puts the CPU's best version back however a test ends.
struct KernelChoice {
    explicit KernelChoice(stamp::Kernel k) { stamp::setActiveKernel(k); }
    ~KernelChoice() { stamp::setActiveKernel(nullptr); }
};

std::vector<stamp::Named> kernels() {
    stamp::Named all[8];
    const int n = stamp::availableKernels(all, 8);
    return {all, all + n};
}

struct Rng {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit() { return static_cast<float>(next() >> 8) / static_cast<float>(1u << 24); }
    float range(float a, float b) { return a + (b - a) * unit(); }
    bool chance(float p) { return unit() < p; }
};

struct Sequence {
    const char* what;
    int width, height;
    int stamps;
    float minRadius, maxRadius;  // in texels
    int colours;                 // a small palette, so stamps often land on their own colour
    float translucent;           // share of brushes with alpha below 1
    float walk;                  // share of stamps that move on a few texels from the last one
    std::uint32_t seed;
};

// Every stamp is compared with the reference at once, and each changed texel is looked for in
// the canvas's dirty rectangles, which are taken after every stamp as the renderer does.
void replay(const Sequence& s, stamp::Kernel kernel, const char* kernelName) {
    const KernelChoice choice(kernel);
    const Vec3 at{3.0f, 0.0f, -2.0f};
    const Vec2 world{12.0f, 12.0f * static_cast<float>(s.height) / static_cast<float>(s.width)};
    const Color base{0.9f, 0.85f, 0.8f, 1.0f};
    CaptureLog log;
    MemoryKeyValueStore store;
    Scene scene{{&log, &store, 1}};
    GameObject& ground = scene.createObject("Ground");
    ground.setPosition(at);
    PaintCanvas& canvas = ground.addComponent<PaintCanvas>(s.width, s.height, world, base);
    test::ReferenceCanvas reference(s.width, s.height, world, at, base);
    canvas.takeDirty();

    Rng rng{s.seed};
    std::vector<Color> palette;
    for (int i = 0; i < s.colours; ++i) palette.push_back({rng.unit(), rng.unit(), rng.unit(), 1.0f});
    const float texel = world.x / static_cast<float>(s.width);
    Vec3 last{at.x, 0.0f, at.z};
    std::vector<std::uint32_t> before;
    for (int i = 0; i < s.stamps; ++i) {
        Brush b;
        b.color = palette[rng.next() % palette.size()];
        if (rng.chance(s.translucent)) b.color.a = rng.range(0.0f, 1.0f);
        const float pick = rng.unit();
        b.hardness = pick < 0.1f ? 1.0f : pick < 0.15f ? 0.0f : rng.range(0.0f, 1.0f);
        b.scale = rng.range(s.minRadius, s.maxRadius) / static_cast<float>(s.width);
        Vec3 hit;
        if (rng.chance(s.walk)) {
            hit = {last.x + rng.range(-3.0f, 3.0f) * texel, 0.0f, last.z + rng.range(-3.0f, 3.0f) * texel};
        } else {
            // Anywhere the disc still touches the canvas, and a little beyond.
            const float reach = s.maxRadius * texel + 2.0f * texel;
            hit = {at.x + rng.range(-world.x / 2 - reach, world.x / 2 + reach), 0.0f,
                   at.z + rng.range(-world.y / 2 - reach, world.y / 2 + reach)};
        }
        last = hit;
        if (rng.chance(0.01f)) hit.x = rng.chance(0.5f) ? std::numeric_limits<float>::quiet_NaN() : 3e30f;

        before = reference.pixels;
        TexelRect box;
        const bool expected = reference.paint(b, hit, &box);
        ASSERT_EQ(canvas.paint(b, RayHit{&ground, hit}), expected) << kernelName << " " << s.what << " stamp " << i;
        ASSERT_EQ(std::memcmp(canvas.pixels(), reference.pixels.data(), before.size() * 4), 0)
            << kernelName << " " << s.what << ": bytes differ after stamp " << i << " (radius "
            << b.scale * static_cast<float>(s.width) << ", hardness " << b.hardness << ", alpha " << b.color.a << ")";
        if (!expected) continue;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + x;
                if (before[k] == reference.pixels[k]) continue;
                bool covered = false;
                for (int r = 0; r < canvas.dirtyRectCount() && !covered; ++r) {
                    const TexelRect& d = canvas.dirtyRectAt(r);
                    covered = x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1;
                }
                ASSERT_TRUE(covered) << kernelName << " " << s.what << ": texel " << x << "," << y
                                     << " changed outside the dirty rectangles at stamp " << i;
            }
        canvas.takeDirty();
    }
}

TEST(StampEquivalence, EveryVersionLeavesTheReferenceBytesAfterRandomStamps) {
    const Sequence sequences[] = {
        {"game canvas, game sizes", 1024, 1024, 300, 8.0f, 110.0f, 3, 0.0f, 0.6f, 11u},
        {"odd width, tall, translucent", 37, 53, 600, 0.2f, 30.0f, 2, 0.4f, 0.3f, 22u},
        {"narrower than a group", 5, 9, 400, 0.2f, 6.0f, 2, 0.3f, 0.3f, 33u},
        {"one group wide", 8, 3, 300, 0.3f, 5.0f, 3, 0.2f, 0.2f, 44u},
        {"wide and flat, tiny to huge discs", 300, 41, 500, 0.05f, 200.0f, 4, 0.2f, 0.5f, 55u},
        {"simulator canvas, one colour walking", 256, 256, 800, 2.0f, 26.0f, 1, 0.0f, 0.95f, 66u},
        {"discs up to three groups wide, at every edge", 50, 47, 900, 0.3f, 25.0f, 3, 0.3f, 0.4f, 77u},
        {"narrow and tall: discs cut to a few groups but many rows high", 40, 170, 400, 20.0f, 80.0f, 3, 0.3f, 0.3f, 88u},
    };
    for (const stamp::Named& k : kernels())
        for (const Sequence& s : sequences) {
            replay(s, k.kernel, k.name);
            if (HasFatalFailure()) return;
        }
}

// A pawn that stands still keeps stamping the same disc. Once its soft edge has settled (each
// blend moves a texel by a rounded step, which stops), a stamp changes no byte, and then the
// canvas reports nothing to upload.
TEST(StampEquivalence, AStampThatChangesNothingMarksNothingDirty) {
    for (const stamp::Named& k : kernels()) {
        const KernelChoice choice(k.kernel);
        CaptureLog log;
        MemoryKeyValueStore store;
        Scene scene{{&log, &store, 1}};
        GameObject& ground = scene.createObject("Ground");
        PaintCanvas& canvas = ground.addComponent<PaintCanvas>(256, 256, Vec2{20.0f, 20.0f}, Color{0.0f, 0.0f, 0.0f, 1.0f});
        const Brush b{{0.2f, 0.6f, 1.0f, 1.0f}, 0.04f, 0.8f};
        const RayHit hit{&ground, {0.37f, 0.0f, -0.21f}};
        int settledAfter = -1;
        for (int i = 0; i < 400 && settledAfter < 0; ++i) {
            canvas.takeDirty();
            ASSERT_TRUE(canvas.paint(b, hit)) << k.name;
            if (canvas.dirtyRectCount() == 0) settledAfter = i;
        }
        ASSERT_GT(settledAfter, 0) << k.name << ": the edge never settled";
        const std::vector<std::uint32_t> settled(canvas.pixels(), canvas.pixels() + 256 * 256);
        ASSERT_TRUE(canvas.paint(b, hit));
        EXPECT_TRUE(canvas.dirtyRect().empty()) << k.name;
        EXPECT_EQ(std::memcmp(settled.data(), canvas.pixels(), settled.size() * 4), 0) << k.name;
        // A brush of another colour at the same spot changes it all again.
        ASSERT_TRUE(canvas.paint(Brush{{1.0f, 0.0f, 0.0f, 1.0f}, 0.04f, 0.8f}, hit));
        const TexelRect d = canvas.dirtyRect();
        EXPECT_GE(d.x1 - d.x0, 19) << k.name;
        EXPECT_GE(d.y1 - d.y0, 19) << k.name;
    }
}

TEST(StampEquivalence, TheCpusBestVersionIsTheOneInUse) {
    const std::vector<stamp::Named> all = kernels();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(stamp::activeKernel(), all.back().kernel) << all.back().name;
#if defined(__x86_64__)
    const stamp::Kernel best = stamp::cpuSupportsAvx512() ? &stamp::stampAvx512
                               : stamp::cpuSupportsAvx2() ? &stamp::stampAvx2
                                                          : &stamp::stampSse2;
    EXPECT_EQ(all.back().kernel, best) << all.back().name;
#endif
}

}  // namespace
}  // namespace hl
