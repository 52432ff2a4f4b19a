// The desktop's sound device under SDL's disk driver, which writes what it plays to a file in
// real time: a cue played is in the file, a muted mixer writes silence, and without a device
// the game goes on silent after one line.
#include "desktop/SdlAudio.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/CueBank.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

// Plays a loop and a cue for `seconds` through the disk driver and returns the written samples.
std::vector<std::int16_t> playToDisk(const std::string& file, bool muted, double seconds, CaptureLog& log) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    static const CueBank bank;
    Mixer mixer(bank);
    mixer.setMuted(muted);
    {
        auto audio = SdlAudio::open(mixer, log);
        EXPECT_NE(audio, nullptr) << (log.lines.empty() ? "" : log.lines.front());
        if (!audio) return {};
        mixer.startLoop(Cue::MatchLoop, 0.5f);
        mixer.play(Cue::MatchWon);
        // A pump that waited for the device would wait on every call; a loaded machine may hold up
        // the odd one, so only most of them must be quick.
        int pumps = 0;
        int slow = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            const auto started = std::chrono::steady_clock::now();
            audio->pump();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            ++pumps;
            slow += took >= 0.005;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_LE(slow * 10, pumps) << slow << " of " << pumps << " pumps took 5 ms or more: pumping must never wait for the device";
        EXPECT_GT(audio->framesQueued(), static_cast<std::uint64_t>(seconds * 0.8 * mixer.sampleRate()));
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

int peak(const std::vector<std::int16_t>& s) {
    int most = 0;
    for (std::int16_t v : s) most = std::max(most, std::abs(static_cast<int>(v)));
    return most;
}

TEST(SdlAudio, TheDiskDriverHearsTheCuesAndSilenceWhenMuted) {
    // A folder of its own: fixed names in the shared temporary folder are another user's files
    // after a run as root, and the disk driver could not open them.
    std::string dir = testing::TempDir() + "/hueland-audio-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    CaptureLog log;
    const auto loud = playToDisk(dir + "/hueland-loud.raw", false, 0.6, log);
    EXPECT_GT(loud.size(), 48000u * 2 / 2) << "about half a second of stereo";
    EXPECT_GT(peak(loud), 3000);
    const auto quiet = playToDisk(dir + "/hueland-quiet.raw", true, 0.6, log);
    EXPECT_GT(quiet.size(), 48000u * 2 / 2);
    EXPECT_EQ(peak(quiet), 0);
    EXPECT_TRUE(log.lines.empty());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(SdlAudio, NoDeviceIsOneLineAndNoSound) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    static const CueBank bank;
    Mixer mixer(bank);
    CaptureLog log;
    EXPECT_EQ(SdlAudio::open(mixer, log), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no sound"), std::string::npos) << log.lines[0];
    unsetenv("SDL_AUDIODRIVER");
}

// A device whose writes fail (the disk driver onto a full disk, as an unplugged card) stops;
// before, the game went silent with nothing said.
TEST(SdlAudio, ADeviceLostWhilePlayingIsOneLine) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    static const CueBank bank;
    Mixer mixer(bank);
    CaptureLog log;
    {
        auto audio = SdlAudio::open(mixer, log);
        ASSERT_NE(audio, nullptr) << (log.lines.empty() ? "" : log.lines.front());
        mixer.startLoop(Cue::MatchLoop, 0.5f);
        for (int i = 0; i < 40; ++i) {
            audio->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("sound device was lost"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace hl
