#include "platform/Random.h"

#include <algorithm>

namespace hl {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

// xoshiro256**: fast, well tested, and fully defined by its own code.
std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    const std::uint64_t r = next() >> 32;  // 32 random bits, scaled without division
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>((r * span) >> 32));
}

float Random::range(float a, float b) {
    // 24 bits over 2^24 - 1 steps: both 0 and 1 are reachable, so both ends are too.
    const float u = static_cast<float>(next() >> 40) / 16777215.0f;
    // a + (b - a) can round to either side of b, so the top of u maps to b itself.
    const float v = u >= 1.0f ? b : a + (b - a) * u;
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

}  // namespace hl
