#include "web/WebAudio.h"

#include <algorithm>
#include <cmath>

extern "C" {
int hlweb_audio_wanted(double lead, int most);
void hlweb_audio_submit(const float* samples, int frames);
}

namespace hl {

void WebAudio::pump(double frameSeconds) {
    const int frames = hlweb_audio_wanted(kLeadSeconds, kMostFrames);
    if (frames < 0) {
        // Nothing can be scheduled (no gesture yet, or the system suspended the sound), yet
        // the game goes on: the mixer keeps time all the same, so a cue whose moment passed is
        // never heard late, all at once with the others.
        advanceSilently(frameSeconds);
        return;
    }
    if (frames == 0) return;
    mixer_.mix(buffer_.data(), frames);
    hlweb_audio_submit(buffer_.data(), frames);
}

void WebAudio::advanceSilently(double seconds) {
    if (!(seconds > 0.0)) return;
    // Past the longest one-shot cue every voice has ended; a long gap costs no more than that.
    const double rate = mixer_.sampleRate();
    long left = std::lround(std::min(seconds, kLongestSilentSeconds) * rate);
    while (left > 0) {
        const int n = static_cast<int>(std::min<long>(left, kMostFrames));
        mixer_.mix(buffer_.data(), n);
        left -= n;
    }
}

}  // namespace hl
