/*
 * Sums the one-shot voices and up to two looping cues frame by frame into one value, scales it by
 * the master gain, bends loud peaks and writes it to both stereo channels. The play and loop calls
 * set up or retarget slots that point into the bank's samples; mixChunk() moves their positions
 * and gains on and frees them. mix() and mixS16() both cut a request into chunks and hand these to
 * it.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace hl {

namespace {
constexpr float kMasterRampSeconds = 0.01f;
constexpr float kLoopFadeSeconds = 0.35f;
constexpr float kKnee = 0.8f;

// Moves by at most `step` and lands exactly on the target: 0.995 toward 1 with step 0.01 gives
// min(1, 1.005) = 1. Freeing a faded loop relies on reaching 0 this way.
float approach(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}
}  // namespace

Mixer::Mixer(const CueBank& bank) : bank_(bank), scratch_(static_cast<std::size_t>(kMaxChunk) * 2) {
    // The steps are gain per frame: at 48000 Hz a full master ramp takes 0.01 × 48000 = 480
    // frames, so its step is 1/480.
    const float rate = static_cast<float>(bank.sampleRate());
    masterStep_ = 1.0f / (kMasterRampSeconds * rate);
    loopStep_ = 1.0f / (kLoopFadeSeconds * rate);
}

void Mixer::play(Cue cue, float gain) {
    const std::vector<float>& pcm = bank_.pcm(cue);
    // Written as a negation so that a NaN gain is turned away too.
    if (pcm.empty() || !(gain > 0.0f)) return;
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.data) {
            slot = &v;
            break;
        }
        if (v.started < slot->started) slot = &v;
    }
    *slot = {pcm.data(), pcm.size(), 0, std::min(gain, 1.0f), ++serial_};
}

void Mixer::startLoop(Cue cue, float gain) {
    const std::vector<float>& pcm = bank_.pcm(cue);
    if (pcm.empty()) return;
    gain = std::clamp(gain, 0.0f, 1.0f);
    if (loop_.data == pcm.data()) {
        // The cue is already looping: position and gain carry on, and a stop under way is called
        // off.
        loop_.target = gain;
        loop_.stopping = false;
        return;
    }
    if (loop_.data) {
        // The old loop keeps its position and present gain, so its fade begins where it sounds
        // now.
        fading_ = loop_;
        fading_.target = 0.0f;
        fading_.stopping = true;
    }
    loop_ = {pcm.data(), pcm.size(), 0, 0.0f, gain, false};
}

void Mixer::stopLoop() {
    if (!loop_.data) return;
    loop_.target = 0.0f;
    loop_.stopping = true;
}

void Mixer::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    settleIfQuiet();
}

void Mixer::setMuted(bool muted) {
    muted_ = muted;
    settleIfQuiet();
}

void Mixer::settleIfQuiet() {
    if (!loop_.data && !fading_.data && activeVoices() == 0) master_ = muted_ ? 0.0f : volume_;
}

std::size_t Mixer::activeVoices() const {
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.data; }));
}

void Mixer::mix(float* out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kMaxChunk);
        mixChunk(out, n);
        out += static_cast<std::ptrdiff_t>(n) * 2;
        frames -= n;
    }
}

void Mixer::mixS16(std::int16_t* out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kMaxChunk);
        mixChunk(scratch_.data(), n);
        for (int i = 0; i < n * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(scratch_[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f));
        out += static_cast<std::ptrdiff_t>(n) * 2;
        frames -= n;
    }
}

void Mixer::mixChunk(float* out, int frames) {
    const float masterTarget = muted_ ? 0.0f : volume_;
    for (int i = 0; i < frames; ++i) {
        float s = 0.0f;
        for (Voice& v : voices_) {
            if (!v.data) continue;
            s += v.data[v.position] * v.gain;
            if (++v.position >= v.length) v.data = nullptr;
        }
        for (Loop* l : {&loop_, &fading_}) {
            if (!l->data) continue;
            l->gain = approach(l->gain, l->target, loopStep_);
            s += l->data[l->position] * l->gain;
            if (++l->position >= l->length) l->position = 0;
            if (l->stopping && l->gain <= 0.0f) *l = Loop{};
        }
        master_ = approach(master_, masterTarget, masterStep_);
        // A soft knee instead of a hard clip when several loud cues meet.
        s *= master_;
        // The curve leaves the straight part at 0.8 with the same slope and never passes 1: a sum
        // of 1.0 becomes 0.8 + 0.2 × tanh(1), about 0.95.
        if (s > kKnee) s = kKnee + (1.0f - kKnee) * std::tanh((s - kKnee) / (1.0f - kKnee));
        if (s < -kKnee) s = -kKnee - (1.0f - kKnee) * std::tanh((-s - kKnee) / (1.0f - kKnee));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
}

}  // namespace hl
