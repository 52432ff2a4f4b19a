// Cost of one brush stamp on the ground canvas (1024 x 1024 texels over 20 x 20 world units),
// at the brush scales the game uses, and of clearing the canvas between rounds. Beside each
// stamp, the span probe: a hard-edged disc of the same radius at the same centres, each row's
// run of texels set to one colour, no blending; the least any stamp of that size could cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/MemoryKeyValueStore.h"
#include "engine/StampKernels.h"
#include "platform/Brush.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PaintCanvas.h"
#include "platform/Scene.h"

namespace {

class NullLog final : public hl::Log {
public:
    void line(std::string_view) override {}
};

struct Ground {
    NullLog log;
    hl::MemoryKeyValueStore store;
    hl::Scene scene{{&log, &store, 1}};
    hl::GameObject& object = scene.createObject("Ground");
    hl::PaintCanvas& canvas =
        object.addComponent<hl::PaintCanvas>(1024, 1024, hl::Vec2{20.0f, 20.0f}, hl::Color{0.9f, 0.9f, 0.9f, 1.0f});
};

// Hits spread over the whole ground, so each stamp lands on texels the last one did not touch.
std::array<hl::RayHit, 256> spreadHits(hl::GameObject& ground) {
    std::array<hl::RayHit, 256> hits{};
    std::uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (auto& hit : hits) {
        hit.object = &ground;
        hit.point = {next() * 20.0f - 10.0f, 0.0f, next() * 20.0f - 10.0f};
    }
    return hits;
}

void BM_Stamp(benchmark::State& state, float scale) {
    Ground ground;
    const auto hits = spreadHits(ground.object);
    const std::array<hl::Color, 2> colours = {hl::Color{1.0f, 0.2f, 0.2f, 1.0f}, hl::Color{0.2f, 0.3f, 1.0f, 1.0f}};
    hl::Brush brush;
    brush.scale = scale;
    std::size_t i = 0;
    for (auto _ : state) {
        brush.color = colours[(i >> 8) & 1];
        benchmark::DoNotOptimize(ground.canvas.paint(brush, hits[i & 255]));
        ++i;
    }
    benchmark::DoNotOptimize(ground.canvas.takeDirty());
    state.SetItemsProcessed(state.iterations());
}

// The stamp on texels none of which hold its colour: the colour changes with every stamp, so
// skipping what already holds the colour buys nothing. The worst case of BM_Stamp. The shades
// repeat every 251 stamps, so a centre (one of 256) never gets the colour it had last time.
void BM_StampEveryTexelNew(benchmark::State& state, float scale) {
    Ground ground;
    const auto hits = spreadHits(ground.object);
    hl::Brush brush;
    brush.scale = scale;
    std::size_t i = 0;
    for (auto _ : state) {
        const float shade = static_cast<float>(i % 251) / 251.0f;
        brush.color = hl::Color{shade, 1.0f - shade, 0.5f, 1.0f};
        benchmark::DoNotOptimize(ground.canvas.paint(brush, hits[i & 255]));
        ++i;
    }
    benchmark::DoNotOptimize(ground.canvas.takeDirty());
    state.SetItemsProcessed(state.iterations());
}

// The same stamp as BM_Stamp with a given version of the inner loop.
void BM_StampWith(benchmark::State& state, float scale, const char* name) {
    hl::stamp::Named all[8];
    const int n = hl::stamp::availableKernels(all, 8);
    const auto* k = std::find_if(all, all + n, [name](const hl::stamp::Named& x) { return std::string_view(x.name) == name; });
    if (k == all + n) {
        state.SkipWithError("this CPU cannot run that version");
        for (auto _ : state) {
        }
        return;
    }
    hl::stamp::setActiveKernel(k->kernel);
    BM_Stamp(state, scale);
    hl::stamp::setActiveKernel(nullptr);
}

float floorFast(float f) {
    if (!(std::fabs(f) < 8388608.0f)) return f;
    const float t = static_cast<float>(static_cast<int>(f));
    return t > f ? t - 1.0f : t;
}
int clampToInt(float f, int lo, int hi) {
    if (!(f > static_cast<float>(lo))) return lo;
    if (f >= static_cast<float>(hi)) return hi;
    return static_cast<int>(f);
}

// A hard disc written span by span with the stamp's own mapping from the world to texels.
void spanDisc(std::uint32_t* pixels, int size, float worldSize, hl::Vec3 hit, float scale, std::uint32_t colour) {
    const float u = (hit.x + worldSize * 0.5f) / worldSize * static_cast<float>(size);
    const float v = (hit.z + worldSize * 0.5f) / worldSize * static_cast<float>(size);
    const float radius = scale * static_cast<float>(size);
    const float r2 = radius * radius;
    const int y0 = clampToInt(floorFast(v - radius - 0.5f) + 1.0f, 0, size);
    const int y1 = clampToInt(-floorFast(0.5f - v - radius), 0, size);
    for (int y = y0; y < y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - v;
        if (dy * dy >= r2) continue;
        const float half = std::sqrt(r2 - dy * dy);
        const int x0 = clampToInt(floorFast(u - half - 0.5f) + 1.0f, 0, size);
        const int x1 = clampToInt(-floorFast(0.5f - u - half), 0, size);
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(size);
        std::fill(row + x0, row + x1, colour);
    }
}

void BM_SpanProbe(benchmark::State& state, float scale) {
    Ground ground;
    const auto hits = spreadHits(ground.object);
    std::vector<std::uint32_t> pixels(ground.canvas.pixels(), ground.canvas.pixels() + 1024 * 1024);
    const std::array<std::uint32_t, 2> colours = {hl::PaintCanvas::pack({1.0f, 0.2f, 0.2f, 1.0f}),
                                                  hl::PaintCanvas::pack({0.2f, 0.3f, 1.0f, 1.0f})};
    std::size_t i = 0;
    for (auto _ : state) {
        spanDisc(pixels.data(), 1024, 20.0f, hits[i & 255].point, scale, colours[(i >> 8) & 1]);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Clear(benchmark::State& state) {
    Ground ground;
    for (auto _ : state) {
        ground.canvas.clear();
        benchmark::DoNotOptimize(ground.canvas.pixels());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Stamp, scale:0.01, 0.01f);
BENCHMARK_CAPTURE(BM_SpanProbe, scale:0.01, 0.01f);
BENCHMARK_CAPTURE(BM_Stamp, scale:0.02, 0.02f);
BENCHMARK_CAPTURE(BM_SpanProbe, scale:0.02, 0.02f);
BENCHMARK_CAPTURE(BM_Stamp, scale:0.1, 0.1f);
BENCHMARK_CAPTURE(BM_SpanProbe, scale:0.1, 0.1f);
BENCHMARK_CAPTURE(BM_StampEveryTexelNew, scale:0.01, 0.01f);
BENCHMARK_CAPTURE(BM_StampEveryTexelNew, scale:0.02, 0.02f);
BENCHMARK_CAPTURE(BM_StampEveryTexelNew, scale:0.1, 0.1f);
BENCHMARK_CAPTURE(BM_StampWith, scalar/scale:0.1, 0.1f, "scalar");
BENCHMARK_CAPTURE(BM_StampWith, sse2/scale:0.1, 0.1f, "sse2");
BENCHMARK_CAPTURE(BM_StampWith, avx2/scale:0.1, 0.1f, "avx2");
BENCHMARK_CAPTURE(BM_StampWith, avx512/scale:0.1, 0.1f, "avx512");
BENCHMARK_CAPTURE(BM_StampWith, avx2/scale:0.01, 0.01f, "avx2");
BENCHMARK_CAPTURE(BM_StampWith, avx512/scale:0.01, 0.01f, "avx512");
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);
