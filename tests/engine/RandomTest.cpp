// The scene's random generator: the ends of its ranges, coverage, and replay from a seed.
#include "platform/Random.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace hl {
namespace {

TEST(RandomTest, IntegerRangeNeverYieldsItsEndAndYieldsEveryValueBelow) {
    struct Case {
        int a;
        int b;
    };
    const Case cases[] = {{1, 11}, {5, 8}, {0, 557}, {-3, 3}, {0, 2}, {-1000, -990}, {7, 8}};
    Random r(12345);
    for (const Case& c : cases) {
        const int span = c.b - c.a;
        const int draws = 2000 * span;
        std::vector<int> hits(static_cast<std::size_t>(span), 0);
        for (int i = 0; i < draws; ++i) {
            const int v = r.range(c.a, c.b);
            ASSERT_GE(v, c.a) << "range(" << c.a << ", " << c.b << ")";
            ASSERT_LT(v, c.b) << "range(" << c.a << ", " << c.b << ")";
            ++hits[static_cast<std::size_t>(v - c.a)];
        }
        // Every value, both ends of [a, b) included, comes up about equally often.
        for (int k = 0; k < span; ++k)
            EXPECT_NEAR(hits[static_cast<std::size_t>(k)], 2000, 300) << "value " << c.a + k << " of range(" << c.a << ", " << c.b << ")";
    }
}

TEST(RandomTest, IntegerRangeAtTheLimitsOfInt) {
    Random r(9);
    for (int i = 0; i < 10000; ++i) {
        const int v = r.range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        EXPECT_EQ(r.range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
        EXPECT_EQ(r.range(INT_MIN, INT_MIN + 1), INT_MIN);
    }
    // Both signs come up over the full range.
    int negatives = 0;
    for (int i = 0; i < 1000; ++i) negatives += r.range(INT_MIN, INT_MAX) < 0;
    EXPECT_GT(negatives, 400);
    EXPECT_LT(negatives, 600);
}

TEST(RandomTest, EmptyOrReversedIntegerRangeGivesItsStart) {
    Random r(3);
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(9, 2), 9);
    EXPECT_EQ(r.range(-5, -5), -5);
}

TEST(RandomTest, FloatRangeStaysInsideItsEnds) {
    struct Case {
        float a;
        float b;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-1.3f, 2.9f}, {-0.7f, -0.1f}, {5.0f, 5.5f}, {-100.0f, 100.0f}, {0.1f, 0.7f}};
    Random r(77);
    for (const Case& c : cases) {
        float lo = c.b, hi = c.a;
        for (int i = 0; i < 200000; ++i) {
            const float v = r.range(c.a, c.b);
            ASSERT_GE(v, c.a) << "range(" << c.a << ", " << c.b << ")";
            ASSERT_LE(v, c.b) << "range(" << c.a << ", " << c.b << ")";
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
        // Spread over the whole interval, not a corner of it.
        const float width = c.b - c.a;
        EXPECT_LT(lo - c.a, width * 1e-3f) << "range(" << c.a << ", " << c.b << ")";
        EXPECT_LT(c.b - hi, width * 1e-3f) << "range(" << c.a << ", " << c.b << ")";
    }
}

TEST(RandomTest, FloatRangeOfNoWidthGivesThatValue) {
    Random r(5);
    for (float a : {0.0f, 1.0f, -2.5f, 1e-30f, 12345.678f}) {
        for (int i = 0; i < 100; ++i) ASSERT_EQ(r.range(a, a), a);
    }
}

// Both ends of [a, b] are reachable, and exactly. Sampling any fixed range would need tens of
// millions of draws per end, so instead find, once, the draws that give exactly 0 and exactly 1
// in [0, 1], and check that the same draws give exactly a and exactly b for other ranges: any
// interval is one mapping of the same uniform number.
TEST(RandomTest, FloatRangeReachesBothEndsExactly) {
    Random r(42);
    Random atZero, atOne;
    bool foundZero = false, foundOne = false;
    for (long i = 0; i < 400'000'000L && !(foundZero && foundOne); ++i) {
        const Random before = r;
        const float u = r.range(0.0f, 1.0f);
        if (u == 0.0f && !foundZero) {
            atZero = before;
            foundZero = true;
        }
        if (u == 1.0f && !foundOne) {
            atOne = before;
            foundOne = true;
        }
    }
    ASSERT_TRUE(foundZero) << "range(0, 1) never gave 0";
    ASSERT_TRUE(foundOne) << "range(0, 1) never gave 1";

    struct Case {
        float a;
        float b;
    };
    // Several of these have b - a inexact in float, so a + (b - a) is not b.
    const Case cases[] = {{0.0f, 1.0f},   {-1.3f, 2.9f},  {-0.7f, -0.1f}, {0.1f, 0.7f},
                          {5.0f, 5.5f},   {-8.9f, 8.9f},  {2.0f, 3.3f},   {-100.0f, 0.3f},
                          {1e-7f, 3e-7f}, {-3.5f, 7.25f}, {0.33f, 0.99f}};
    for (const Case& c : cases) {
        Random low = atZero, high = atOne;
        EXPECT_EQ(low.range(c.a, c.b), c.a) << "range(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(high.range(c.a, c.b), c.b) << "range(" << c.a << ", " << c.b << ")";
    }
}

std::vector<std::uint64_t> firstDraws(Random& r, int n) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.next());
    return out;
}

TEST(RandomTest, SameSeedReplaysDifferentSeedDiffers) {
    Random a(2024), b(2024), c(2025);
    const auto seqA = firstDraws(a, 64);
    EXPECT_EQ(seqA, firstDraws(b, 64));
    EXPECT_NE(seqA, firstDraws(c, 64));

    // Reseeding starts the sequence over, for every kind of draw.
    Random d(7);
    const int i1 = d.range(0, 1000);
    const float f1 = d.range(0.0f, 1.0f);
    d.setSeed(7);
    EXPECT_EQ(d.range(0, 1000), i1);
    EXPECT_EQ(d.range(0.0f, 1.0f), f1);
}

// Seeds are small numbers in practice; neighbouring seeds and seed 0 must still give lively,
// distinct sequences.
TEST(RandomTest, SmallSeedsGiveDistinctLivelySequences) {
    std::vector<std::vector<std::uint64_t>> seen;
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        Random r(seed);
        const auto seq = firstDraws(r, 8);
        for (std::size_t i = 1; i < seq.size(); ++i) EXPECT_NE(seq[i], seq[i - 1]) << "seed " << seed;
        for (const auto& other : seen) EXPECT_NE(seq, other) << "seed " << seed;
        seen.push_back(seq);
    }
}

// The generator and the mappings are ours, so a seed replays the same match on every platform
// and compiler; these values pin them (a fused multiply-add in the float mapping would show here).
TEST(RandomTest, SequenceForSeedOneIsFixed) {
    Random r(1);
    EXPECT_EQ(r.next(), 12966619160104079557ull);
    EXPECT_EQ(r.range(0, 100), 52);
    EXPECT_EQ(r.range(0, 100), 57);
    EXPECT_EQ(r.range(0, 100), 39);
    EXPECT_EQ(r.range(0, 100), 69);
    EXPECT_EQ(r.range(-1.0f, 1.0f), -0.712855935f);
    EXPECT_EQ(r.range(-1.0f, 1.0f), -0.857909679f);
    EXPECT_EQ(r.range(0, 557), 212);
}

}  // namespace
}  // namespace hl
