#pragma once
// The one seedable random generator of a scene. The ranges are mapped by our own code, not by
// the standard library's distributions, so a seed replays the same match on every platform.
#include <cstdint>

namespace hl {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);

    // Uniform integer in [a, b): never yields b. Returns a when b <= a.
    int range(int a, int b);
    // Uniform float in [a, b], both ends included.
    float range(float a, float b);
    // Raw 64 bits.
    std::uint64_t next();

private:
    std::uint64_t s_[4] = {};
};

}  // namespace hl
