// The mixer as a listener hears it: cues sound, volume and mute scale them without clicks,
// the loop runs without gaps, and mixing never allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AllocCounter.h"
#include "audio/CueBank.h"
#include "audio/Mixer.h"

namespace hl {
namespace {

// Built on first use and then shared by every test, so the cues are synthesised once for the whole
// file.
const CueBank& bank() {
    static const CueBank b(CueBank::kDefaultRate);
    return b;
}

// Each frame is two floats. The buffer starts at 99, far outside the sample range, so any sample
// the mixer failed to write would stand out in the level checks.
std::vector<float> mixFrames(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
    m.mix(out.data(), frames);
    return out;
}

// The bounds count samples, not frames: 48000 here is frame 24000. The end is clamped to the
// buffer, and an empty range gives 0 instead of dividing by zero.
double rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Compares samples two apart, so that a value is set against the one before it in the same
// channel; only the first channel is measured.
float largestStep(const std::vector<float>& s) {
    float most = 0;
    for (std::size_t i = 2; i < s.size(); i += 2) most = std::max(most, std::fabs(s[i] - s[i - 2]));
    return most;
}

TEST(Mixer, SilentUntilACuePlaysAndSilentAgainAfterIt) {
    Mixer m(bank());
    const auto before = mixFrames(m, 1000);
    EXPECT_EQ(rms(before), 0.0) << "an idle mixer writes zeros over whatever the buffer held";
    m.play(Cue::Pickup);
    // A cue holds one sample per output frame, so its size serves as the frame count. The mix then
    // ends exactly on the cue's last sample, and the voice must be free by that point.
    const int length = static_cast<int>(bank().pcm(Cue::Pickup).size());
    const auto during = mixFrames(m, length);
    EXPECT_GT(rms(during), 0.05);
    EXPECT_EQ(m.activeVoices(), 0u) << "a one-shot frees its voice when it ends";
    EXPECT_EQ(rms(mixFrames(m, 1000)), 0.0);
}

TEST(Mixer, VolumeScalesAndMuteSilencesWithoutAClick) {
    struct Case {
        float volume;
        bool muted;
        double expectedShare;  // of the full-volume level, after the ramp
    };
    // Volumes out of range are clamped, 7 to full and -1 to silence, and NAN counts as full
    // volume.
    const Case cases[] = {{1.0f, false, 1.0}, {0.5f, false, 0.5}, {0.0f, false, 0.0}, {1.0f, true, 0.0}, {7.0f, false, 1.0},
                          {-1.0f, false, 0.0}, {NAN, false, 1.0}};
    Mixer reference(bank());
    reference.startLoop(Cue::MatchLoop, 1.0f);
    const auto full = mixFrames(reference, 48000);
    const double fullLevel = rms(full, 48000, 96000);  // the second half, once faded in
    for (const Case& c : cases) {
        // A new mixer for each case starts the loop from its beginning, so the measured stretch
        // holds the same part of the loop as the reference and the ratio reflects gain alone.
        Mixer m(bank());
        m.startLoop(Cue::MatchLoop, 1.0f);
        m.setVolume(c.volume);
        m.setMuted(c.muted);
        const auto out = mixFrames(m, 48000);
        EXPECT_NEAR(rms(out, 48000, 96000) / fullLevel, c.expectedShare, 0.01) << c.volume << " muted " << c.muted;
    }
    // Muting mid-sound ramps down over a few milliseconds instead of cutting at once.
    Mixer m(bank());
    m.startLoop(Cue::MatchLoop, 1.0f);
    auto out = mixFrames(m, 24000);
    m.setMuted(true);
    const auto after = mixFrames(m, 4800);
    EXPECT_LT(largestStep(after), 0.05f);
    // Sample 2000 is frame 1000, by which time the ramp must have reached exact zero.
    EXPECT_EQ(rms(after, 2000), 0.0) << "silent 20 ms after muting";
    m.setMuted(false);
    EXPECT_GT(rms(mixFrames(m, 4800), 2000), 0.01) << "unmuting brings the loop back where it is";
}

TEST(Mixer, TheLoopPlaysPastItsEndWithoutAGapAndFadesOutWhenStopped) {
    Mixer m(bank());
    m.startLoop(Cue::MatchLoop, 1.0f);
    const int length = static_cast<int>(bank().pcm(Cue::MatchLoop).size());
    const auto out = mixFrames(m, length + 24000);
    // The loop's length is in frames, so the sample index where its second pass starts is twice
    // that.
    const std::size_t seam = static_cast<std::size_t>(length) * 2;
    EXPECT_GT(rms(out, seam, seam + 24000), 0.02) << "still sounding after the first pass";
    EXPECT_LT(largestStep(out), 0.2f) << "no click at the seam";
    m.stopLoop();
    const auto fade = mixFrames(m, 48000);
    EXPECT_GT(rms(fade, 0, 4000), 0.0) << "fades rather than stopping dead";
    // Checked after the mix because the fade only advances while frames are mixed.
    EXPECT_FALSE(m.loopPlaying());
    EXPECT_EQ(rms(fade, 48000), 0.0);
}

TEST(Mixer, ABusyMixerLetsTheOldestVoiceGo) {
    Mixer m(bank());
    // Three more cues than there are voices: the extra ones take over voices in use, so the count
    // stays at the limit.
    for (std::size_t i = 0; i < Mixer::kVoices + 3; ++i) m.play(Cue::MatchWon);
    EXPECT_EQ(m.activeVoices(), Mixer::kVoices);
    // Many loud cues at once stay inside the sample range, 16-bit too.
    std::vector<std::int16_t> pcm(4800 * 2);
    m.mixS16(pcm.data(), 4800);
    std::vector<float> floats(4800 * 2);
    // A second mixer starts the same cues afresh, so the float output covers the same opening
    // stretch as the 16-bit one.
    Mixer n(bank());
    for (std::size_t i = 0; i < Mixer::kVoices; ++i) n.play(Cue::MatchWon);
    n.mix(floats.data(), 4800);
    EXPECT_LE(*std::max_element(floats.begin(), floats.end()), 1.0f);
    EXPECT_GE(*std::min_element(floats.begin(), floats.end()), -1.0f);
    EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 16000);
}

TEST(Mixer, MixingAndPlayingAllocateNothing) {
    Mixer m(bank());
    // Room for twice kMaxChunk stereo frames, which is what the mixS16 call below asks for.
    std::vector<float> out(Mixer::kMaxChunk * 4);
    std::vector<std::int16_t> s16(Mixer::kMaxChunk * 4);
    // Taken after the mixer, the bank and both buffers exist, so only the calls in the loop can
    // raise the count.
    const auto before = bench::allocationCount();
    for (int frame = 0; frame < 200; ++frame) {
        // A play comes every seventh round, and since 7 and 8 share no factor, frame % 8 goes
        // through all the values 0 to 7: 0, 7, 6, 5 and so on.
        if (frame % 7 == 0) m.play(static_cast<Cue>(frame % 8));
        if (frame == 10) m.startLoop(Cue::MatchLoop, 0.3f);
        // Stopping at round 150 leaves 50 rounds in which the fade-out is covered by the
        // allocation check too.
        if (frame == 150) m.stopLoop();
        m.mix(out.data(), 800);
        m.mixS16(s16.data(), Mixer::kMaxChunk * 2);  // longer than a chunk: mixed in pieces
    }
    EXPECT_EQ(bench::allocationCount(), before);
}

}  // namespace
}  // namespace hl
