#pragma once
// The page's sound output: each frame the mixer's next samples go to Web Audio (see
// web/hueland-audio.js, which keeps more ahead after a slow frame), which starts on the first
// touch. Until then, while the system holds the sound suspended and in a browser without Web
// Audio, the mixer runs on unheard at the frames' pace, so the game is silent and no cue is
// kept for later.
#include <vector>

#include "audio/Mixer.h"

namespace hl {

class WebAudio {
public:
    static constexpr double kLeadSeconds = 0.1;

    explicit WebAudio(Mixer& mixer) : mixer_(mixer), buffer_(static_cast<std::size_t>(kMostFrames) * 2) {}
    // Mixes and schedules what keeps the lead. Call once a frame, with the frame's duration.
    void pump(double frameSeconds);

private:
    static constexpr int kMostFrames = 8192;
    static constexpr double kLongestSilentSeconds = 2.0;
    void advanceSilently(double seconds);
    Mixer& mixer_;
    std::vector<float> buffer_;
};

}  // namespace hl
