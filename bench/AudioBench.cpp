// Cost of the game's sound: synthesising every cue at start, and the mixing a host asks for once
// a frame (a 60 Hz frame's 800 stereo frames at 48 kHz) with the match loop and four cues
// sounding, the busiest a match usually gets.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocCounter.h"
#include "audio/CueBank.h"
#include "audio/Mixer.h"

namespace {

void BM_SynthesiseCues(benchmark::State& state) {
    for (auto _ : state) {
        hl::CueBank bank;
        benchmark::DoNotOptimize(bank.pcm(hl::Cue::MatchLoop).data());
    }
}
BENCHMARK(BM_SynthesiseCues)->Unit(benchmark::kMillisecond);

void BM_MixFrame(benchmark::State& state) {
    static const hl::CueBank bank;
    hl::Mixer mixer(bank);
    mixer.startLoop(hl::Cue::MatchLoop, 0.3f);
    std::vector<float> out(800 * 2);
    const std::uint64_t before = hl::bench::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        // Four cues alive at any time: a new one every few frames as an old one ends.
        if (frames++ % 6 == 0) mixer.play(frames % 12 == 1 ? hl::Cue::Elimination : hl::Cue::WarningTick);
        mixer.mix(out.data(), 800);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(mixer.activeVoices());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(hl::bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MixFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
