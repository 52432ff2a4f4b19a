#include "audio/CueBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace hl {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

enum class Wave { Sine, Triangle, Soft };  // Soft: a square's first three odd harmonics

double oscillate(Wave wave, double phase) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTau * phase);
        case Wave::Triangle: {
            const double f = phase - std::floor(phase);
            return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
        }
        case Wave::Soft:
            return (std::sin(kTau * phase) + std::sin(3 * kTau * phase) / 3 + std::sin(5 * kTau * phase) / 5) * 0.8;
    }
    return 0.0;
}

// One note added into `out`: a short linear attack, then an exponential decay with time
// constant `decay`, and a linear fade over the last 8 ms so every note ends at zero. The
// pitch glides from `freq` to `toFreq` over the note.
struct Note {
    double start = 0, length = 0.1, freq = 440, toFreq = 0, amp = 0.5, decay = 1.0, attack = 0.004;
    Wave wave = Wave::Sine;
};

void add(std::vector<float>& out, int rate, const Note& n) {
    const auto first = static_cast<std::size_t>(n.start * rate);
    const auto count = static_cast<std::size_t>(n.length * rate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    const double to = n.toFreq > 0 ? n.toFreq : n.freq;
    const double fade = 0.008;
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = n.freq + (to - n.freq) * (t / n.length);
        phase += f / rate;
        double env = std::exp(-t / n.decay);
        if (t < n.attack) env *= t / n.attack;
        if (n.length - t < fade) env *= (n.length - t) / fade;
        out[first + i] += static_cast<float>(n.amp * env * oscillate(n.wave, phase));
    }
}

// A burst of low-passed noise from our own generator, so the bank is the same on every run.
void noise(std::vector<float>& out, int rate, double start, double length, double amp, double smooth) {
    const auto first = static_cast<std::size_t>(start * rate);
    const auto count = static_cast<std::size_t>(length * rate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    std::uint32_t state = 0x12345678u;
    double low = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        low += (white - low) * smooth;
        const double env = 1.0 - static_cast<double>(i) / static_cast<double>(count);
        out[first + i] += static_cast<float>(amp * low * env * env);
    }
}

void normalise(std::vector<float>& pcm, float peak) {
    float most = 0.0f;
    for (float s : pcm) most = std::max(most, std::fabs(s));
    if (most <= 0.0f) return;
    const float k = peak / most;
    for (float& s : pcm) s *= k;
}

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

std::vector<float> pickup(int rate) {
    std::vector<float> out;
    const int notes[] = {84, 88, 91};  // C6 E6 G6: a bright rising arpeggio
    for (int i = 0; i < 3; ++i) {
        add(out, rate, {.start = 0.06 * i, .length = 0.14, .freq = midi(notes[i]), .amp = 0.5, .decay = 0.05,
                        .wave = Wave::Triangle});
        add(out, rate, {.start = 0.06 * i, .length = 0.14, .freq = midi(notes[i] + 12), .amp = 0.12, .decay = 0.03});
    }
    return out;
}

std::vector<float> tick(int rate, bool mine) {
    std::vector<float> out;
    if (!mine) {
        add(out, rate, {.length = 0.09, .freq = 1050, .amp = 0.6, .decay = 0.02, .attack = 0.001});
        add(out, rate, {.length = 0.05, .freq = 2100, .amp = 0.15, .decay = 0.01, .attack = 0.001});
    } else {
        // Two sharper beeps: the player's own pawn is about to go.
        for (int i = 0; i < 2; ++i)
            add(out, rate, {.start = 0.09 * i, .length = 0.08, .freq = 1480, .amp = 0.5, .decay = 0.04,
                            .attack = 0.002, .wave = Wave::Soft});
    }
    return out;
}

std::vector<float> elimination(int rate) {
    std::vector<float> out;
    add(out, rate, {.length = 0.34, .freq = 720, .toFreq = 170, .amp = 0.6, .decay = 0.12, .attack = 0.002});
    noise(out, rate, 0.0, 0.07, 0.5, 0.25);
    return out;
}

std::vector<float> playerEliminated(int rate) {
    std::vector<float> out;
    const int notes[] = {67, 63, 60};  // G4 Eb4 C4, falling
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        add(out, rate, {.start = 0.22 * i, .length = last ? 0.7 : 0.24, .freq = midi(notes[i]),
                        .toFreq = last ? midi(notes[i]) * 0.97 : 0.0, .amp = 0.5, .decay = last ? 0.35 : 0.15,
                        .wave = Wave::Triangle});
    }
    return out;
}

std::vector<float> matchWon(int rate) {
    std::vector<float> out;
    const int run[] = {72, 76, 79};  // C5 E5 G5, then a held C major chord
    for (int i = 0; i < 3; ++i)
        add(out, rate, {.start = 0.1 * i, .length = 0.16, .freq = midi(run[i]), .amp = 0.45, .decay = 0.08,
                        .wave = Wave::Triangle});
    for (int note : {72, 76, 79, 84})
        add(out, rate, {.start = 0.3, .length = 0.8, .freq = midi(note), .amp = 0.25, .decay = 0.35,
                        .wave = Wave::Triangle});
    return out;
}

std::vector<float> matchOver(int rate) {
    std::vector<float> out;
    for (int note : {57, 60, 64})  // A minor, soft and settled
        add(out, rate, {.length = 0.9, .freq = midi(note), .amp = 0.3, .decay = 0.3, .attack = 0.02});
    return out;
}

std::vector<float> button(int rate) {
    std::vector<float> out;
    add(out, rate, {.length = 0.05, .freq = 700, .toFreq = 480, .amp = 0.6, .decay = 0.015, .attack = 0.001});
    noise(out, rate, 0.0, 0.004, 0.3, 0.6);
    return out;
}

// Eight seconds at 120 beats a minute: a soft bass note on every beat and a quiet arpeggio of
// eighth notes over C, A minor, F and G. Every note ends inside the loop, so it wraps clean.
std::vector<float> matchLoop(int rate) {
    std::vector<float> out(static_cast<std::size_t>(8 * rate), 0.0f);
    const int roots[] = {48, 45, 41, 43};
    const int chords[4][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const double t = bar * 2.0 + beat * 0.5;
            add(out, rate, {.start = t, .length = 0.46, .freq = midi(roots[bar]), .amp = 0.5, .decay = 0.18,
                            .attack = 0.01});
            for (int half = 0; half < 2; ++half) {
                const int step = beat * 2 + half;
                const int note = chords[bar][(step * 3) % 4];
                add(out, rate, {.start = t + half * 0.25, .length = 0.24, .freq = midi(note), .amp = 0.2,
                                .decay = 0.08, .attack = 0.006, .wave = Wave::Triangle});
            }
        }
    }
    out.resize(static_cast<std::size_t>(8 * rate));
    return out;
}

}  // namespace

CueBank::CueBank(int sampleRate) : rate_(std::clamp(sampleRate, 8000, 192000)) {
    auto set = [&](Cue cue, std::vector<float> pcm, float peak) {
        normalise(pcm, peak);
        pcm_[static_cast<std::size_t>(cue)] = std::move(pcm);
    };
    set(Cue::Pickup, pickup(rate_), 0.7f);
    set(Cue::WarningTick, tick(rate_, false), 0.55f);
    set(Cue::WarningTickMine, tick(rate_, true), 0.7f);
    set(Cue::Elimination, elimination(rate_), 0.7f);
    set(Cue::PlayerEliminated, playerEliminated(rate_), 0.8f);
    set(Cue::MatchWon, matchWon(rate_), 0.8f);
    set(Cue::MatchOver, matchOver(rate_), 0.7f);
    set(Cue::Button, button(rate_), 0.5f);
    set(Cue::MatchLoop, matchLoop(rate_), 0.5f);
}

}  // namespace hl
