#include "desktop/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <SDL.h>
#include <alsa/asoundlib.h>

namespace hl {

namespace {

// ALSA prints its own lines to stderr on the way to failing, one for each thing it tried;
// our one line below says what happened. SDL loads the same libasound, so this handler is its.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(Mixer& mixer, Log& log) {
    // Set once and left: SDL's audio thread may call ALSA at any time after the device opens.
    snd_lib_error_set_handler(quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.line(std::string("hueland: no sound (") + SDL_GetError() + "); playing silent");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queue mode: pump() feeds it
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log.line(std::string("hueland: no sound device (") + SDL_GetError() + "); playing silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio(mixer, log, device, want.freq));
    SDL_PauseAudioDevice(device, 0);
    return audio;
}

SdlAudio::SdlAudio(Mixer& mixer, Log& log, std::uint32_t device, int rate)
    : mixer_(mixer),
      log_(log),
      device_(device),
      leadFrames_(static_cast<int>(std::lround(kLeadSeconds * rate))),
      buffer_(static_cast<std::size_t>(leadFrames_) * 2) {}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::pump() {
    if (lost_) return;
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        lost_ = true;
        log_.line("hueland: the sound device was lost; playing silent");
        return;
    }
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(std::int16_t)));
    const int missing = leadFrames_ - queued;
    if (missing <= 0) return;
    mixer_.mixS16(buffer_.data(), missing);
    if (SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(missing) * 2 * sizeof(std::int16_t)) == 0)
        queued_ += static_cast<std::uint64_t>(missing);
}

}  // namespace hl
