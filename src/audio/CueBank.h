#pragma once
// Every cue's sound as mono PCM (floats in -1..1), synthesised once by our own code: sine,
// triangle and square oscillators, a seeded noise source and simple envelopes. Building the
// bank takes a few milliseconds; afterwards it is read-only and shared by the mixer.
#include <array>
#include <vector>

#include "audio/Cue.h"

namespace hl {

class CueBank {
public:
    static constexpr int kDefaultRate = 48000;

    // Synthesises every cue at `sampleRate` frames per second (8000 to 192000).
    explicit CueBank(int sampleRate = kDefaultRate);

    int sampleRate() const { return rate_; }
    const std::vector<float>& pcm(Cue cue) const { return pcm_[static_cast<std::size_t>(cue)]; }
    double seconds(Cue cue) const { return static_cast<double>(pcm(cue).size()) / rate_; }

private:
    int rate_;
    std::array<std::vector<float>, kCueCount> pcm_;
};

}  // namespace hl
