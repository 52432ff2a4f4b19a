#include "web/WebAudio.h"

extern "C" {
int hlweb_audio_wanted(double lead, int most);
void hlweb_audio_submit(const float* samples, int frames);
}

namespace hl {

void WebAudio::pump() {
    const int frames = hlweb_audio_wanted(kLeadSeconds, kMostFrames);
    if (frames <= 0) return;
    mixer_.mix(buffer_.data(), frames);
    hlweb_audio_submit(buffer_.data(), frames);
}

}  // namespace hl
