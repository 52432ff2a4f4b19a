#pragma once
// The page's sound output: each frame the mixer's next samples go to Web Audio (see
// web/hueland-audio.js, which keeps more ahead after a slow frame), which starts on the first
// touch. Until then, and in a browser without Web Audio, nothing is mixed and the game is silent.
#include <vector>

#include "audio/Mixer.h"

namespace hl {

class WebAudio {
public:
    static constexpr double kLeadSeconds = 0.1;

    explicit WebAudio(Mixer& mixer) : mixer_(mixer), buffer_(static_cast<std::size_t>(kMostFrames) * 2) {}
    // Mixes and schedules what keeps the lead. Call once a frame.
    void pump();

private:
    static constexpr int kMostFrames = 8192;
    Mixer& mixer_;
    std::vector<float> buffer_;
};

}  // namespace hl
