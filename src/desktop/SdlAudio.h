#pragma once
// The desktop's sound device: SDL's default audio output in queue mode, fed from the mixer on
// the main loop. Nothing runs on SDL's audio thread but SDL's own copying, so the mixer needs
// no lock; each frame pump() tops the device's queue up to a little ahead of what is playing,
// which never waits. Without a device the game is silent and says so once in the log.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Mixer.h"
#include "platform/Log.h"

namespace hl {

class SdlAudio {
public:
    // How far ahead of the device the queue is kept: enough to ride out a slow frame.
    static constexpr double kLeadSeconds = 0.08;

    // Opens the default output (stereo, 16-bit, at the mixer's rate; SDL converts for the
    // device) and starts it. Null, after one log line, when there is none. Needs SDL's
    // library loaded, not a window. Both borrowed; they must outlive the device.
    static std::unique_ptr<SdlAudio> open(Mixer& mixer, Log& log);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Mixes what the queue lacks and hands it to the device. Call once a frame. A device that
    // went away (unplugged, its server gone) is one log line, and the game plays on silent.
    void pump();
    // Frames handed to the device since open.
    std::uint64_t framesQueued() const { return queued_; }

private:
    SdlAudio(Mixer& mixer, Log& log, std::uint32_t device, int rate);
    Mixer& mixer_;
    Log& log_;
    std::uint32_t device_;
    bool lost_ = false;
    int leadFrames_;
    std::vector<std::int16_t> buffer_;
    std::uint64_t queued_ = 0;
};

}  // namespace hl
