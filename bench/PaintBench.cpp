// Cost of one brush stamp on the ground canvas (1024 x 1024 texels over 20 x 20 world units),
// at the brush scales the game uses, and of clearing the canvas between rounds.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/MemoryKeyValueStore.h"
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
BENCHMARK_CAPTURE(BM_Stamp, scale:0.02, 0.02f);
BENCHMARK_CAPTURE(BM_Stamp, scale:0.1, 0.1f);
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);
