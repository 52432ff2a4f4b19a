#pragma once
// Mixes the bank's cues into interleaved stereo: a few one-shot voices, one looping music
// voice, a master volume and mute. Every call runs on the thread that owns the mixer (the
// game's main loop: backends pull samples from it once a frame and queue them on their
// device), so nothing is locked. play(), the loop calls and mix() never allocate.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/CueBank.h"
#include "audio/CueOutput.h"

namespace hl {

class Mixer : public CueOutput {
public:
    static constexpr std::size_t kVoices = 12;
    // The most frames one mix() call produces; longer requests are mixed in pieces.
    static constexpr int kMaxChunk = 4096;

    // The bank is borrowed and must outlive the mixer.
    explicit Mixer(const CueBank& bank);

    // Starts a one-shot cue. With every voice busy the oldest gives way. `gain` 0..1.
    void play(Cue cue, float gain = 1.0f) override;
    // Starts (or keeps) `cue` looping, fading in; another loop cue cross-fades.
    void startLoop(Cue cue, float gain) override;
    // Fades the loop out over a fraction of a second.
    void stopLoop() override;

    // Master volume 0..1 and mute; while something sounds both ramp over a few milliseconds,
    // so nothing clicks.
    void setVolume(float volume);
    float volume() const { return volume_; }
    void setMuted(bool muted);
    bool muted() const { return muted_; }

    // Adds nothing, writes `frames` frames of interleaved stereo into `out` (2 × frames floats).
    void mix(float* out, int frames);
    // The same as 16-bit signed samples, clipped.
    void mixS16(std::int16_t* out, int frames);

    int sampleRate() const { return bank_.sampleRate(); }
    // One-shot voices sounding now.
    std::size_t activeVoices() const;
    bool loopPlaying() const { return loop_.data != nullptr; }

private:
    struct Voice {
        const float* data = nullptr;  // null: free
        std::size_t length = 0;
        std::size_t position = 0;
        float gain = 0.0f;
        std::uint64_t started = 0;
    };
    struct Loop {
        const float* data = nullptr;
        std::size_t length = 0;
        std::size_t position = 0;
        float gain = 0.0f;    // now
        float target = 0.0f;  // ramped toward; 0 with `stopping` frees the loop
        bool stopping = false;
    };
    void mixChunk(float* out, int frames);
    // With nothing sounding there is nothing to ramp: the master gain takes its target at once.
    void settleIfQuiet();

    const CueBank& bank_;
    std::array<Voice, kVoices> voices_{};
    Loop loop_, fading_;  // fading_: the previous loop while a new one fades in
    std::uint64_t serial_ = 0;
    float volume_ = 1.0f;
    bool muted_ = false;
    float master_ = 1.0f;  // the gain applied now, ramped toward volume (0 when muted)
    float loopStep_ = 0.0f, masterStep_ = 0.0f;
    std::vector<float> scratch_;  // kMaxChunk stereo frames, for mixS16
};

}  // namespace hl
