#include "engine/StampKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#define HL_STAMP_X86 1
#endif

// Every version computes a texel's weight with the same float operations in the same order
// (no fused multiply-add: the build turns contraction off), so the bytes agree; a texel that
// already holds the brush colour is left alone, since blending a colour over itself gives the
// colour back at any weight. That is most of a pawn's disc: it moves a few texels a frame
// over its own trail.

namespace hl::stamp {

namespace {

// Clamps in float before converting: a far-off hit must not overflow the int cast.
inline int clampToInt(float f, int lo, int hi) {
    if (!(f > static_cast<float>(lo))) return lo;
    if (f >= static_cast<float>(hi)) return hi;
    return static_cast<int>(f);
}

// floor without a library call: x86-64's baseline has no rounding instruction. Floats of 2^23
// and beyond are whole already.
inline float floorFast(float f) {
    if (!(std::fabs(f) < 8388608.0f)) return f;
    const float t = static_cast<float>(static_cast<int>(f));
    return t > f ? t - 1.0f : t;
}

// First texel index whose centre (i + 0.5) lies strictly right of `edge`.
inline float firstCentreAfter(float edge) { return floorFast(edge - 0.5f) + 1.0f; }
// One past the last texel index whose centre lies strictly left of `edge`.
inline float endCentreBefore(float edge) { return -floorFast(0.5f - edge); }

// A row's span inside the disc [sx0, sx1) and within it the span at full strength [ix0, ix1).
struct Row {
    int sx0, ix0, ix1, sx1;
    float dy2;
};

inline bool rowOf(const Job& j, int y, Row& r) {
    const float dy = static_cast<float>(y) + 0.5f - j.v;
    r.dy2 = dy * dy;
    if (r.dy2 >= j.r2) return false;
    const float half = std::sqrt(j.r2 - r.dy2);
    r.sx0 = clampToInt(firstCentreAfter(j.u - half), j.x0, j.x1);
    r.sx1 = clampToInt(endCentreBefore(j.u + half), j.x0, j.x1);
    r.ix0 = r.sx0;
    r.ix1 = r.sx0;
    if (j.ring <= 0.0f) {
        r.ix1 = r.sx1;
    } else if (r.dy2 < j.inner2) {
        const float innerHalf = std::sqrt(j.inner2 - r.dy2);
        r.ix0 = clampToInt(firstCentreAfter(j.u - innerHalf), r.sx0, r.sx1);
        r.ix1 = clampToInt(endCentreBefore(j.u + innerHalf), r.ix0, r.sx1);
    }
    return true;
}

// Coverage * alpha in 256ths at texel x of a row of the fade ring.
inline std::uint32_t fadeWeight(const Job& j, int x, float dy2) {
    const float dx = static_cast<float>(x) + 0.5f - j.u;
    const float d = std::sqrt(dx * dx + dy2);
    const float weight = std::clamp((j.radius - d) * j.fadeScale, 0.0f, static_cast<float>(j.alphaWeight));
    return static_cast<std::uint32_t>(weight + 0.5f);
}

// Moves a texel towards `src` by weight/256 (0..256), every byte alike:
//   out = (src * w + dst * (256 - w) + 128) >> 8,
// rounded to nearest, never past src, exactly src at w == 256 or when dst == src. Bytes are
// worked two at a time in 16-bit lanes (the largest lane value, 255 * 256 + 128, still fits),
// and since all four bytes get the same treatment the r, g, b, a memory order holds on any
// endianness.
inline std::uint32_t blendTexel(std::uint32_t dst, std::uint32_t src, std::uint32_t weight) {
    constexpr std::uint32_t kLanes = 0x00FF00FFu;
    constexpr std::uint32_t kHalf = 0x00800080u;
    const std::uint32_t keep = 256u - weight;
    const std::uint32_t even = (((src & kLanes) * weight + (dst & kLanes) * keep + kHalf) >> 8) & kLanes;
    const std::uint32_t odd = (((src >> 8) & kLanes) * weight + ((dst >> 8) & kLanes) * keep + kHalf) & ~kLanes;
    return even | odd;
}

// The bounding box of changed texels, grown row by row.
struct Changed {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    void add(int y, int from, int to) {  // texels [from, to) of row y
        x0 = std::min(x0, from);
        x1 = std::max(x1, to);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
    }
    TexelRect rect() const { return x1 > x0 ? TexelRect{x0, y0, x1, y1} : TexelRect{}; }
};

// Texels [from, to) of row y, one at a time.
inline void scalarSpan(const Job& j, std::uint32_t* row, int y, const Row& r, int from, int to, Changed& changed) {
    int first = INT_MAX, last = INT_MIN;
    for (int x = from; x < to; ++x) {
        const std::uint32_t t = row[x];
        if (t == j.packed) continue;
        const std::uint32_t w = x >= r.ix0 && x < r.ix1 ? j.alphaWeight : fadeWeight(j, x, r.dy2);
        const std::uint32_t n = blendTexel(t, j.packed, w);
        if (n == t) continue;
        row[x] = n;
        first = std::min(first, x);
        last = x;
    }
    if (last >= first) changed.add(y, first, last + 1);
}

}  // namespace

TexelRect stampScalar(const Job& j) {
    Changed changed;
    for (int y = j.y0; y < j.y1; ++y) {
        Row r;
        if (!rowOf(j, y, r)) continue;
        scalarSpan(j, j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width), y, r, r.sx0, r.sx1,
                   changed);
    }
    return changed.rect();
}

#if defined(HL_STAMP_X86)

namespace {

// Four texels at once, each moved towards `src` by its own weight/256 (weights in 32-bit
// lanes), exactly as blendTexel does.
inline __m128i blend4(__m128i d, __m128i weights32, __m128i s16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(256);
    auto mix = [&](__m128i dd, __m128i w) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s16, w), _mm_mullo_epi16(dd, _mm_sub_epi16(full, w)));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const __m128i w16 = _mm_packs_epi32(weights32, weights32);  // w0 w1 w2 w3 w0 w1 w2 w3
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);         // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs));
    return _mm_packus_epi16(lo, hi);
}

// The spans of four rows at once, as rowOf finds them one by one (the same operations, so the
// same ends); bit k of the result is set when row y + k crosses the disc.
inline __m128 floor4(__m128 f) {
    // floorFast, four at a time: truncate, step down where that went up; 2^23 and beyond kept.
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(f));
    const __m128 down = _mm_and_ps(_mm_cmpgt_ps(t, f), _mm_set1_ps(1.0f));
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), f), _mm_set1_ps(8388608.0f));
    const __m128 fl = _mm_sub_ps(t, down);
    return _mm_or_ps(_mm_and_ps(small, fl), _mm_andnot_ps(small, f));
}

inline __m128 clamp4(__m128 f, __m128 lo, __m128 hi) { return _mm_min_ps(_mm_max_ps(f, lo), hi); }
inline __m128 firstCentreAfter4(__m128 edge) { return _mm_add_ps(floor4(_mm_sub_ps(edge, _mm_set1_ps(0.5f))), _mm_set1_ps(1.0f)); }
inline __m128 endCentreBefore4(__m128 edge) {
    return _mm_xor_ps(floor4(_mm_sub_ps(_mm_set1_ps(0.5f), edge)), _mm_set1_ps(-0.0f));
}

unsigned planRows4(const Job& j, int y, Row* rows) {
    const __m128 fy = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y), _mm_set_epi32(3, 2, 1, 0)));
    const __m128 dy = _mm_sub_ps(_mm_add_ps(fy, _mm_set1_ps(0.5f)), _mm_set1_ps(j.v));
    const __m128 dy2 = _mm_mul_ps(dy, dy);
    const __m128 r2 = _mm_set1_ps(j.r2), u = _mm_set1_ps(j.u), zero = _mm_setzero_ps();
    const unsigned live = static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(dy2, r2)));
    if (live == 0) return 0;
    const __m128 x0 = _mm_set1_ps(static_cast<float>(j.x0)), x1 = _mm_set1_ps(static_cast<float>(j.x1));
    const __m128 half = _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(r2, dy2), zero));
    const __m128 sx0 = clamp4(firstCentreAfter4(_mm_sub_ps(u, half)), x0, x1);
    const __m128 sx1 = clamp4(endCentreBefore4(_mm_add_ps(u, half)), x0, x1);
    __m128 ix0 = sx0, ix1 = sx1;
    if (j.ring > 0.0f) {
        const __m128 inner2 = _mm_set1_ps(j.inner2);
        const __m128 hasInterior = _mm_cmplt_ps(dy2, inner2);
        const __m128 innerHalf = _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(inner2, dy2), zero));
        const __m128 a = clamp4(firstCentreAfter4(_mm_sub_ps(u, innerHalf)), sx0, sx1);
        const __m128 b = clamp4(endCentreBefore4(_mm_add_ps(u, innerHalf)), a, sx1);
        ix0 = _mm_or_ps(_mm_and_ps(hasInterior, a), _mm_andnot_ps(hasInterior, sx0));
        ix1 = _mm_or_ps(_mm_and_ps(hasInterior, b), _mm_andnot_ps(hasInterior, sx0));
    }
    alignas(16) int v[4][4];
    alignas(16) float d[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v[0]), _mm_cvttps_epi32(sx0));
    _mm_store_si128(reinterpret_cast<__m128i*>(v[1]), _mm_cvttps_epi32(ix0));
    _mm_store_si128(reinterpret_cast<__m128i*>(v[2]), _mm_cvttps_epi32(ix1));
    _mm_store_si128(reinterpret_cast<__m128i*>(v[3]), _mm_cvttps_epi32(sx1));
    _mm_store_ps(d, dy2);
    for (int k = 0; k < 4; ++k) rows[k] = {v[0][k], v[1][k], v[2][k], v[3][k], d[k]};
    return live;
}

// The texels a stamp reads are far apart (a row apart) and rarely in cache when the disc lands
// somewhere new; asking for the ends of every row first lets those fetches overlap instead of
// each row waiting for its own. Small discs only: a large one's rows are long enough for the
// hardware's own prefetching.
inline void prefetchRows(const Job& j) {
    if (j.y1 - j.y0 > 48) return;
    for (int y = j.y0; y < j.y1; ++y) {
        const std::uint32_t* row = j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width);
        _mm_prefetch(reinterpret_cast<const char*>(row + j.x0), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(row + j.x1 - 1), _MM_HINT_T1);
    }
}

inline __m128i select4(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

}  // namespace

// A row's span [sx0, sx1) is worked in groups of lanes laid end to end from sx0, so no group
// reads what the one before it just wrote (a load that overlaps a recent store in part waits for
// it). Each lane takes the interior's weight within [ix0, ix1) and the fade ring's outside it; a
// group that would run past the row's end is moved back to end there, and lanes outside the
// span or before the group's own start are masked off, so no texel is worked twice.
TexelRect stampSse2(const Job& j) {
    constexpr int kLanes = 4;
    if (j.width < kLanes) return stampScalar(j);
    Changed changed;
    const __m128i packed = _mm_set1_epi32(static_cast<int>(j.packed));
    const __m128i s16 = _mm_unpacklo_epi8(packed, _mm_setzero_si128());
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(j.alphaWeight));
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    const __m128 vHalf = _mm_set1_ps(0.5f), vU = _mm_set1_ps(j.u);
    const __m128 vRadius = _mm_set1_ps(j.radius), vScale = _mm_set1_ps(j.fadeScale);
    const __m128 vMax = _mm_set1_ps(static_cast<float>(j.alphaWeight)), vZero = _mm_setzero_ps();
    const bool opaque = j.alphaWeight == 256;
    prefetchRows(j);
    Row rows[4];
    unsigned live = 0;
    for (int y = j.y0; y < j.y1; ++y) {
        const int k = (y - j.y0) & 3;
        if (k == 0) live = planRows4(j, y, rows);
        if (!(live >> k & 1u)) continue;
        const Row& r = rows[k];
        std::uint32_t* row = j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width);
        int first = INT_MAX, last = INT_MIN;
        const __m128 vDy2 = _mm_set1_ps(r.dy2);
        const __m128i ix0m1 = _mm_set1_epi32(r.ix0 - 1), ix1 = _mm_set1_epi32(r.ix1);
        const __m128i sx1 = _mm_set1_epi32(r.sx1);
        for (int x = r.sx0; x < r.sx1; x += kLanes) {
            const int gx = x + kLanes <= j.width ? x : j.width - kLanes;
            __m128i* at = reinterpret_cast<__m128i*>(row + gx);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i idx = _mm_add_epi32(_mm_set1_epi32(gx), lanes);
            const __m128i within = _mm_and_si128(_mm_cmpgt_epi32(idx, _mm_set1_epi32(x - 1)), _mm_cmpgt_epi32(sx1, idx));
            const __m128i todo = _mm_andnot_si128(_mm_cmpeq_epi32(d, packed), within);
            if (_mm_movemask_ps(_mm_castsi128_ps(todo)) == 0) continue;
            const bool allInterior = gx >= r.ix0 && gx + kLanes <= r.ix1;
            __m128i n;
            if (allInterior && opaque) {
                n = select4(todo, packed, d);
            } else {
                __m128i w = alpha;
                if (!allInterior) {
                    const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(idx), vHalf), vU);
                    const __m128 dist = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vDy2));
                    const __m128 fw = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(vRadius, dist), vScale), vZero), vMax);
                    const __m128i fade = _mm_cvttps_epi32(_mm_add_ps(fw, vHalf));
                    const __m128i interior = _mm_and_si128(_mm_cmpgt_epi32(idx, ix0m1), _mm_cmpgt_epi32(ix1, idx));
                    w = select4(interior, alpha, fade);
                }
                n = blend4(d, _mm_and_si128(w, todo), s16);
            }
            const unsigned moved = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(n, d)))) ^ 0xFu;
            if (moved == 0) continue;
            _mm_storeu_si128(at, n);
            first = std::min(first, gx + __builtin_ctz(moved));
            last = std::max(last, gx + 31 - __builtin_clz(moved));
        }
        if (last >= first) changed.add(y, first, last + 1);
    }
    return changed.rect();
}

namespace {

__attribute__((target("avx2"))) inline __m256i blend8(__m256i d, __m256i weights32, __m256i s16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i full = _mm256_set1_epi16(256);
    // Within each 128-bit half: texels 0, 1 in `lo`, 2, 3 in `hi`, their weights spread alike.
    const __m256i w16 = _mm256_packs_epi32(weights32, weights32);
    const __m256i pairs = _mm256_unpacklo_epi16(w16, w16);
    const __m256i wlo = _mm256_unpacklo_epi32(pairs, pairs);
    const __m256i whi = _mm256_unpackhi_epi32(pairs, pairs);
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero);
    const __m256i dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s16, wlo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(full, wlo))), half), 8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s16, whi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(full, whi))), half), 8);
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) inline unsigned movedLanes(__m256i n, __m256i d) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(n, d)))) ^ 0xFFu;
}

}  // namespace

// planRows4, eight rows at a time; the AVX rounding instruction is the same floor.
__attribute__((target("avx2"))) inline __m256 clamp8(__m256 f, __m256 lo, __m256 hi) {
    return _mm256_min_ps(_mm256_max_ps(f, lo), hi);
}
__attribute__((target("avx2"))) inline __m256 firstCentreAfter8(__m256 edge) {
    return _mm256_add_ps(_mm256_floor_ps(_mm256_sub_ps(edge, _mm256_set1_ps(0.5f))), _mm256_set1_ps(1.0f));
}
__attribute__((target("avx2"))) inline __m256 endCentreBefore8(__m256 edge) {
    return _mm256_xor_ps(_mm256_floor_ps(_mm256_sub_ps(_mm256_set1_ps(0.5f), edge)), _mm256_set1_ps(-0.0f));
}

__attribute__((target("avx2"))) unsigned planRows8(const Job& j, int y, Row* rows) {
    const __m256 fy = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(y), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
    const __m256 dy = _mm256_sub_ps(_mm256_add_ps(fy, _mm256_set1_ps(0.5f)), _mm256_set1_ps(j.v));
    const __m256 dy2 = _mm256_mul_ps(dy, dy);
    const __m256 r2 = _mm256_set1_ps(j.r2), u = _mm256_set1_ps(j.u), zero = _mm256_setzero_ps();
    const unsigned live = static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(dy2, r2, _CMP_LT_OQ)));
    if (live == 0) return 0;
    const __m256 x0 = _mm256_set1_ps(static_cast<float>(j.x0)), x1 = _mm256_set1_ps(static_cast<float>(j.x1));
    const __m256 half = _mm256_sqrt_ps(_mm256_max_ps(_mm256_sub_ps(r2, dy2), zero));
    const __m256 sx0 = clamp8(firstCentreAfter8(_mm256_sub_ps(u, half)), x0, x1);
    const __m256 sx1 = clamp8(endCentreBefore8(_mm256_add_ps(u, half)), x0, x1);
    __m256 ix0 = sx0, ix1 = sx1;
    if (j.ring > 0.0f) {
        const __m256 inner2 = _mm256_set1_ps(j.inner2);
        const __m256 hasInterior = _mm256_cmp_ps(dy2, inner2, _CMP_LT_OQ);
        const __m256 innerHalf = _mm256_sqrt_ps(_mm256_max_ps(_mm256_sub_ps(inner2, dy2), zero));
        const __m256 a = clamp8(firstCentreAfter8(_mm256_sub_ps(u, innerHalf)), sx0, sx1);
        const __m256 b = clamp8(endCentreBefore8(_mm256_add_ps(u, innerHalf)), a, sx1);
        ix0 = _mm256_blendv_ps(sx0, a, hasInterior);
        ix1 = _mm256_blendv_ps(sx0, b, hasInterior);
    }
    alignas(32) int v[4][8];
    alignas(32) float d[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v[0]), _mm256_cvttps_epi32(sx0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(v[1]), _mm256_cvttps_epi32(ix0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(v[2]), _mm256_cvttps_epi32(ix1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(v[3]), _mm256_cvttps_epi32(sx1));
    _mm256_store_ps(d, dy2);
    for (int k = 0; k < 8; ++k) rows[k] = {v[0][k], v[1][k], v[2][k], v[3][k], d[k]};
    return live;
}

// A disc whose bounding square fits in G groups (the pawns' discs on the simulator's canvas,
// the game's at 1024 texels): every row is worked as the same G groups from one base column, so
// the columns' dx * dx are found once per stamp, and each lane's weight comes from compares
// instead of branches: the interior's, the fade ring's, or 0 outside the row's span, which
// leaves the texel as it was. So does any weight on a texel holding the brush colour already,
// and a whole row of those is skipped.
template <int G>
__attribute__((target("avx2"))) TexelRect stampSmallAvx2(const Job& j) {
    constexpr int kLanes = 8;
    Changed changed;
    const __m256i packed = _mm256_set1_epi32(static_cast<int>(j.packed));
    const __m256i s16 = _mm256_unpacklo_epi8(packed, _mm256_setzero_si256());
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(j.alphaWeight));
    const __m256 vHalf = _mm256_set1_ps(0.5f);
    const __m256 vRadius = _mm256_set1_ps(j.radius), vScale = _mm256_set1_ps(j.fadeScale);
    const __m256 vMax = _mm256_set1_ps(static_cast<float>(j.alphaWeight)), vZero = _mm256_setzero_ps();
    const int bx = std::min(j.x0, j.width - kLanes * G);
    __m256i idx[G];
    __m256 dx2[G];
    for (int g = 0; g < G; ++g) {
        idx[g] = _mm256_add_epi32(_mm256_set1_epi32(bx + kLanes * g), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
        const __m256 dx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(idx[g]), vHalf), _mm256_set1_ps(j.u));
        dx2[g] = _mm256_mul_ps(dx, dx);
    }
    prefetchRows(j);
    Row rows[8];
    unsigned live = 0;
    for (int y = j.y0; y < j.y1; ++y) {
        const int k = (y - j.y0) & 7;
        if (k == 0) live = planRows8(j, y, rows);
        if (!(live >> k & 1u)) continue;
        const Row& r = rows[k];
        std::uint32_t* row = j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width) + bx;
        const __m256i sx0m1 = _mm256_set1_epi32(r.sx0 - 1), sx1 = _mm256_set1_epi32(r.sx1);
        __m256i d[G], within[G];
        __m256i todo = _mm256_setzero_si256();
        for (int g = 0; g < G; ++g) {
            d[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + kLanes * g));
            within[g] = _mm256_and_si256(_mm256_cmpgt_epi32(idx[g], sx0m1), _mm256_cmpgt_epi32(sx1, idx[g]));
            todo = _mm256_or_si256(todo, _mm256_andnot_si256(_mm256_cmpeq_epi32(d[g], packed), within[g]));
        }
        if (_mm256_testz_si256(todo, todo)) continue;
        const __m256 vDy2 = _mm256_set1_ps(r.dy2);
        const __m256i ix0m1 = _mm256_set1_epi32(r.ix0 - 1), ix1 = _mm256_set1_epi32(r.ix1);
        unsigned moved = 0;
        for (int g = 0; g < G; ++g) {
            const __m256 dist = _mm256_sqrt_ps(_mm256_add_ps(dx2[g], vDy2));
            const __m256 fw = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(vRadius, dist), vScale), vZero), vMax);
            const __m256i fade = _mm256_cvttps_epi32(_mm256_add_ps(fw, vHalf));
            const __m256i interior = _mm256_and_si256(_mm256_cmpgt_epi32(idx[g], ix0m1), _mm256_cmpgt_epi32(ix1, idx[g]));
            const __m256i w = _mm256_and_si256(_mm256_blendv_epi8(fade, alpha, interior), within[g]);
            const __m256i n = blend8(d[g], w, s16);
            moved |= movedLanes(n, d[g]) << (kLanes * g);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + kLanes * g), n);
        }
        if (moved != 0) changed.add(y, bx + __builtin_ctz(moved), bx + 32 - __builtin_clz(moved));
    }
    return changed.rect();
}

// As stampSse2, eight lanes at a time.
__attribute__((target("avx2"))) TexelRect stampAvx2(const Job& j) {
    constexpr int kLanes = 8;
    if (j.width < kLanes) return stampScalar(j);
    const int span = j.x1 - j.x0;
    if (span <= kLanes && j.width >= kLanes) return stampSmallAvx2<1>(j);
    if (span <= 2 * kLanes && j.width >= 2 * kLanes) return stampSmallAvx2<2>(j);
    if (span <= 3 * kLanes && j.width >= 3 * kLanes) return stampSmallAvx2<3>(j);
    Changed changed;
    const __m256i packed = _mm256_set1_epi32(static_cast<int>(j.packed));
    const __m256i s16 = _mm256_unpacklo_epi8(packed, _mm256_setzero_si256());
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(j.alphaWeight));
    const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256 vHalf = _mm256_set1_ps(0.5f), vU = _mm256_set1_ps(j.u);
    const __m256 vRadius = _mm256_set1_ps(j.radius), vScale = _mm256_set1_ps(j.fadeScale);
    const __m256 vMax = _mm256_set1_ps(static_cast<float>(j.alphaWeight)), vZero = _mm256_setzero_ps();
    const bool opaque = j.alphaWeight == 256;
    prefetchRows(j);
    Row rows[8];
    unsigned live = 0;
    for (int y = j.y0; y < j.y1; ++y) {
        const int k = (y - j.y0) & 7;
        if (k == 0) live = planRows8(j, y, rows);
        if (!(live >> k & 1u)) continue;
        const Row& r = rows[k];
        std::uint32_t* row = j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width);
        int first = INT_MAX, last = INT_MIN;
        const __m256 vDy2 = _mm256_set1_ps(r.dy2);
        const __m256i ix0m1 = _mm256_set1_epi32(r.ix0 - 1), ix1 = _mm256_set1_epi32(r.ix1);
        const __m256i sx1 = _mm256_set1_epi32(r.sx1);
        // The groups wholly inside the interior, [runBegin, runEnd), take no weights.
        const int runBegin = r.sx0 + ((r.ix0 - r.sx0 + kLanes - 1) & ~(kLanes - 1));
        const int runEnd = r.ix1 - runBegin >= kLanes ? runBegin + ((r.ix1 - runBegin) & ~(kLanes - 1)) : runBegin;
        auto ringGroups = [&](int from, int to) __attribute__((target("avx2"))) {
            for (int x = from; x < to; x += kLanes) {
                const int gx = x + kLanes <= j.width ? x : j.width - kLanes;
                __m256i* at = reinterpret_cast<__m256i*>(row + gx);
                const __m256i d = _mm256_loadu_si256(at);
                const __m256i idx = _mm256_add_epi32(_mm256_set1_epi32(gx), lanes);
                const __m256i within =
                    _mm256_and_si256(_mm256_cmpgt_epi32(idx, _mm256_set1_epi32(x - 1)), _mm256_cmpgt_epi32(sx1, idx));
                const __m256i todo = _mm256_andnot_si256(_mm256_cmpeq_epi32(d, packed), within);
                if (_mm256_testz_si256(todo, todo)) continue;
                const __m256 dx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(idx), vHalf), vU);
                const __m256 dist = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), vDy2));
                const __m256 fw =
                    _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(vRadius, dist), vScale), vZero), vMax);
                const __m256i fade = _mm256_cvttps_epi32(_mm256_add_ps(fw, vHalf));
                const __m256i interior = _mm256_and_si256(_mm256_cmpgt_epi32(idx, ix0m1), _mm256_cmpgt_epi32(ix1, idx));
                const __m256i w = _mm256_blendv_epi8(fade, alpha, interior);
                const __m256i n = blend8(d, _mm256_and_si256(w, todo), s16);
                const unsigned moved = movedLanes(n, d);
                if (moved == 0) continue;
                _mm256_storeu_si256(at, n);
                first = std::min(first, gx + __builtin_ctz(moved));
                last = std::max(last, gx + 31 - __builtin_clz(moved));
            }
        };
        ringGroups(r.sx0, runBegin);
        if (runEnd > runBegin) {
            if (opaque) {
                // A plain fill from the first group holding a texel of another colour to the last.
                auto differs = [&](int gx) __attribute__((target("avx2"))) {
                    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + gx));
                    return movedLanes(d, packed);
                };
                int gx = runBegin;
                unsigned m = 0;
                for (; gx < runEnd; gx += kLanes)
                    if ((m = differs(gx)) != 0) break;
                if (m != 0) {
                    int gl = runEnd - kLanes;
                    unsigned ml = 0;
                    while ((ml = differs(gl)) == 0) gl -= kLanes;
                    first = std::min(first, gx + __builtin_ctz(m));
                    last = std::max(last, gl + 31 - __builtin_clz(ml));
                    for (; gx <= gl; gx += kLanes) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + gx), packed);
                }
            } else {
                for (int gx = runBegin; gx < runEnd; gx += kLanes) {
                    __m256i* at = reinterpret_cast<__m256i*>(row + gx);
                    const __m256i d = _mm256_loadu_si256(at);
                    const __m256i n = blend8(d, alpha, s16);
                    const unsigned moved = movedLanes(n, d);
                    if (moved == 0) continue;
                    _mm256_storeu_si256(at, n);
                    first = std::min(first, gx + __builtin_ctz(moved));
                    last = std::max(last, gx + 31 - __builtin_clz(moved));
                }
            }
        }
        ringGroups(runEnd, r.sx1);
        if (last >= first) changed.add(y, first, last + 1);
    }
    return changed.rect();
}

#define HL_AVX512 __attribute__((target("avx512f,avx512bw")))
// g++ 12 takes the headers' deliberately undefined inputs (_mm512_undefined_*) for
// uninitialised variables (clang, which builds the fuzzers, has no such warning).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace {

// blendTexel on sixteen texels, each in its own 32-bit lane, the bytes two at a time in 16-bit
// fields as the scalar version works them. `w` holds each lane's weight in both of its 16-bit
// halves; `se` and `so` are the brush's even and odd bytes so spread. A field's
// src * w + dst * (256 - w) + 128 is rewritten dst * 256 + (src - dst) * w + 128: one multiply
// per field instead of two, and since the true value lies in [0, 65535] the 16-bit wrap-around
// of the signed difference's product gives it exactly.
HL_AVX512 inline __m512i blend16(__m512i d, __m512i w, __m512i se, __m512i so) {
    const __m512i lanes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i highs = _mm512_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m512i half = _mm512_set1_epi32(0x00800080);
    const __m512i de = _mm512_and_si512(d, lanes);
    const __m512i dodd = _mm512_and_si512(_mm512_srli_epi32(d, 8), lanes);
    // (a & b) | c: each field's dst * 256 + 128
    const __m512i baseE = _mm512_ternarylogic_epi32(_mm512_slli_epi32(d, 8), highs, half, 0xEA);
    const __m512i baseO = _mm512_ternarylogic_epi32(d, highs, half, 0xEA);
    const __m512i even = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(se, de), w), baseE);
    const __m512i odd = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(so, dodd), w), baseO);
    // odd & highs | even >> 8
    return _mm512_ternarylogic_epi32(odd, highs, _mm512_srli_epi16(even, 8), 0xEA);
}

// What every sixteen-lane version needs of the stamp, made once.
struct Wide {
    __m512i packed, se, so, alpha, lanes;
    __m512 half, u, radius, scale, max, zero;
    HL_AVX512 explicit Wide(const Job& j)
        : packed(_mm512_set1_epi32(static_cast<int>(j.packed))),
          se(_mm512_set1_epi32(static_cast<int>(j.packed & 0x00FF00FFu))),
          so(_mm512_set1_epi32(static_cast<int>(j.packed >> 8 & 0x00FF00FFu))),
          alpha(_mm512_set1_epi32(static_cast<int>(j.alphaWeight * 0x10001u))),
          lanes(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)),
          half(_mm512_set1_ps(0.5f)),
          u(_mm512_set1_ps(j.u)),
          radius(_mm512_set1_ps(j.radius)),
          scale(_mm512_set1_ps(j.fadeScale)),
          max(_mm512_set1_ps(static_cast<float>(j.alphaWeight))),
          zero(_mm512_setzero_ps()) {}
    // The fade ring's weight for lanes whose dx * dx + dy * dy is d2, in both 16-bit halves as
    // blend16 takes it (alpha is kept so too).
    HL_AVX512 __m512i fade(__m512 d2) const {
        const __m512 dist = _mm512_sqrt_ps(d2);
        const __m512 fw = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(_mm512_sub_ps(radius, dist), scale), zero), max);
        const __m512i w = _mm512_cvttps_epi32(_mm512_add_ps(fw, half));
        return _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
    }
    HL_AVX512 __m512 dx2(__m512i idx) const {
        const __m512 dx = _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(idx), half), u);
        return _mm512_mul_ps(dx, dx);
    }
};

// Lanes of idx within [lo, hi).
HL_AVX512 inline __mmask16 between(__m512i idx, __m512i loMinus1, __m512i hi) {
    return _mm512_mask_cmpgt_epi32_mask(_mm512_cmpgt_epi32_mask(idx, loMinus1), hi, idx);
}

HL_AVX512 inline __m512 floor16(__m512 f) {
    // floorFast, as floor4 has it.
    const __m512 t = _mm512_cvtepi32_ps(_mm512_cvttps_epi32(f));
    const __m512 fl = _mm512_mask_sub_ps(t, _mm512_cmp_ps_mask(t, f, _CMP_GT_OQ), t, _mm512_set1_ps(1.0f));
    const __mmask16 small = _mm512_cmp_ps_mask(_mm512_abs_ps(f), _mm512_set1_ps(8388608.0f), _CMP_LT_OQ);
    return _mm512_mask_mov_ps(f, small, fl);
}
HL_AVX512 inline __m512 clamp16(__m512 f, __m512 lo, __m512 hi) { return _mm512_min_ps(_mm512_max_ps(f, lo), hi); }
HL_AVX512 inline __m512 firstCentreAfter16(__m512 edge) {
    return _mm512_add_ps(floor16(_mm512_sub_ps(edge, _mm512_set1_ps(0.5f))), _mm512_set1_ps(1.0f));
}
HL_AVX512 inline __m512 endCentreBefore16(__m512 edge) {
    const __m512 f = floor16(_mm512_sub_ps(_mm512_set1_ps(0.5f), edge));
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(f), _mm512_set1_epi32(INT_MIN)));
}

// Every row of a small disc, planned before the first is worked: at most four vectors of
// sixteen rows, kept lane by lane so each row's ends are one broadcast from memory away rather
// than copied out into Rows. The ends are stored less one where the compares want x - 1.
struct SmallPlan {
    static constexpr int kMaxRows = 64;
    alignas(64) int sx0m1[kMaxRows];
    alignas(64) int sx1[kMaxRows];
    alignas(64) int ix0m1[kMaxRows];
    alignas(64) int ix1[kMaxRows];
    alignas(64) float dy2[kMaxRows];
    std::uint64_t live = 0;  // bit i: row y0 + i crosses the disc
};

// planRows8's operations, sixteen rows at a time, into plan's lanes [at, at + 16).
HL_AVX512 inline void planRows16(const Job& j, int at, SmallPlan& plan) {
    const __m512i ys = _mm512_add_epi32(_mm512_set1_epi32(j.y0 + at),
                                        _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    const __m512 dy = _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(ys), _mm512_set1_ps(0.5f)), _mm512_set1_ps(j.v));
    const __m512 dy2 = _mm512_mul_ps(dy, dy);
    const __m512 r2 = _mm512_set1_ps(j.r2), u = _mm512_set1_ps(j.u), zero = _mm512_setzero_ps();
    plan.live |= static_cast<std::uint64_t>(_mm512_cmp_ps_mask(dy2, r2, _CMP_LT_OQ)) << at;
    const __m512 x0 = _mm512_set1_ps(static_cast<float>(j.x0)), x1 = _mm512_set1_ps(static_cast<float>(j.x1));
    const __m512 half = _mm512_sqrt_ps(_mm512_max_ps(_mm512_sub_ps(r2, dy2), zero));
    const __m512 sx0 = clamp16(firstCentreAfter16(_mm512_sub_ps(u, half)), x0, x1);
    const __m512 sx1 = clamp16(endCentreBefore16(_mm512_add_ps(u, half)), x0, x1);
    __m512 ix0 = sx0, ix1 = sx1;
    if (j.ring > 0.0f) {
        const __m512 inner2 = _mm512_set1_ps(j.inner2);
        const __mmask16 hasInterior = _mm512_cmp_ps_mask(dy2, inner2, _CMP_LT_OQ);
        const __m512 innerHalf = _mm512_sqrt_ps(_mm512_max_ps(_mm512_sub_ps(inner2, dy2), zero));
        const __m512 a = clamp16(firstCentreAfter16(_mm512_sub_ps(u, innerHalf)), sx0, sx1);
        const __m512 b = clamp16(endCentreBefore16(_mm512_add_ps(u, innerHalf)), a, sx1);
        ix0 = _mm512_mask_mov_ps(sx0, hasInterior, a);
        ix1 = _mm512_mask_mov_ps(sx0, hasInterior, b);
    }
    const __m512i one = _mm512_set1_epi32(1);
    _mm512_store_si512(plan.sx0m1 + at, _mm512_sub_epi32(_mm512_cvttps_epi32(sx0), one));
    _mm512_store_si512(plan.sx1 + at, _mm512_cvttps_epi32(sx1));
    _mm512_store_si512(plan.ix0m1 + at, _mm512_sub_epi32(_mm512_cvttps_epi32(ix0), one));
    _mm512_store_si512(plan.ix1 + at, _mm512_cvttps_epi32(ix1));
    _mm512_store_ps(plan.dy2 + at, dy2);
}

// stampSmallAvx2 with sixteen lanes; masked loads and stores keep to the row's span, so the
// groups need not be moved back from the canvas's right edge.
template <int G>
HL_AVX512 TexelRect stampSmallAvx512(const Job& j) {
    constexpr int kLanes = 16;
    const Wide c(j);
    const int bx = std::min(j.x0, j.width - kLanes * G);
    __m512i idx[G];
    __m512 dx2[G];
    for (int g = 0; g < G; ++g) {
        idx[g] = _mm512_add_epi32(_mm512_set1_epi32(bx + kLanes * g), c.lanes);
        dx2[g] = c.dx2(idx[g]);
    }
    prefetchRows(j);
    const int rows = j.y1 - j.y0;
    SmallPlan plan;
    for (int at = 0; at < rows; at += kLanes) planRows16(j, at, plan);
    int cy0 = INT_MAX, cy1 = INT_MIN;
    std::uint64_t movedAny = 0;  // every row's changed columns, relative to bx
    for (std::uint64_t live = plan.live & (rows == 64 ? ~0ull : (1ull << rows) - 1); live != 0; live &= live - 1) {
        const int i = __builtin_ctzll(live);
        const int y = j.y0 + i;
        std::uint32_t* row = j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width) + bx;
        const __m512i sx0m1 = _mm512_set1_epi32(plan.sx0m1[i]), sx1 = _mm512_set1_epi32(plan.sx1[i]);
        __m512i d[G];
        __mmask16 within[G];
        unsigned todo = 0;
        for (int g = 0; g < G; ++g) {
            within[g] = between(idx[g], sx0m1, sx1);
            d[g] = _mm512_loadu_si512(row + kLanes * g);
            todo |= static_cast<unsigned>(_mm512_mask_cmpneq_epi32_mask(within[g], d[g], c.packed));
        }
        if (todo == 0) continue;
        const __m512 vDy2 = _mm512_set1_ps(plan.dy2[i]);
        const __m512i ix0m1 = _mm512_set1_epi32(plan.ix0m1[i]), ix1 = _mm512_set1_epi32(plan.ix1[i]);
        std::uint64_t moved = 0;
        for (int g = 0; g < G; ++g) {
            const __m512i w = _mm512_mask_mov_epi32(c.fade(_mm512_add_ps(dx2[g], vDy2)), between(idx[g], ix0m1, ix1), c.alpha);
            const __m512i n = blend16(d[g], w, c.se, c.so);
            const __mmask16 m = _mm512_mask_cmpneq_epi32_mask(within[g], n, d[g]);
            _mm512_mask_storeu_epi32(row + kLanes * g, m, n);
            moved |= static_cast<std::uint64_t>(m) << (kLanes * g);
        }
        // The rows come in order, so the first and last that changed are the box's top and
        // bottom; its sides are the union of the rows' changed columns.
        if (moved != 0) {
            cy0 = std::min(cy0, y);
            cy1 = y + 1;
            movedAny |= moved;
        }
    }
    if (movedAny == 0) return TexelRect{};
    return TexelRect{bx + __builtin_ctzll(movedAny), cy0, bx + 64 - __builtin_clzll(movedAny), cy1};
}

}  // namespace

// As stampAvx2, sixteen lanes at a time.
HL_AVX512 TexelRect stampAvx512(const Job& j) {
    constexpr int kLanes = 16;
    const int span = j.x1 - j.x0;
    // A disc cut short by the left or right edge may be far taller than it is wide; its rows
    // would not fit one plan.
    if (j.y1 - j.y0 <= SmallPlan::kMaxRows) {
        if (span <= kLanes && j.width >= kLanes) return stampSmallAvx512<1>(j);
        if (span <= 2 * kLanes && j.width >= 2 * kLanes) return stampSmallAvx512<2>(j);
        if (span <= 3 * kLanes && j.width >= 3 * kLanes) return stampSmallAvx512<3>(j);
    }
    const Wide c(j);
    Changed changed;
    const bool opaque = j.alphaWeight == 256;
    prefetchRows(j);
    Row rows[8];
    unsigned live = 0;
    for (int y = j.y0; y < j.y1; ++y) {
        const int k = (y - j.y0) & 7;
        if (k == 0) live = planRows8(j, y, rows);
        if (!(live >> k & 1u)) continue;
        const Row& r = rows[k];
        std::uint32_t* row = j.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(j.width);
        int first = INT_MAX, last = INT_MIN;
        const __m512 vDy2 = _mm512_set1_ps(r.dy2);
        const __m512i ix0m1 = _mm512_set1_epi32(r.ix0 - 1), ix1 = _mm512_set1_epi32(r.ix1);
        const __m512i sx1 = _mm512_set1_epi32(r.sx1);
        const int runBegin = r.sx0 + ((r.ix0 - r.sx0 + kLanes - 1) & ~(kLanes - 1));
        const int runEnd = r.ix1 - runBegin >= kLanes ? runBegin + ((r.ix1 - runBegin) & ~(kLanes - 1)) : runBegin;
        auto ringGroups = [&](int from, int to) HL_AVX512 {
            for (int x = from; x < to; x += kLanes) {
                const __m512i idx = _mm512_add_epi32(_mm512_set1_epi32(x), c.lanes);
                const __mmask16 within = _mm512_cmpgt_epi32_mask(sx1, idx);
                const __m512i d = _mm512_maskz_loadu_epi32(within, row + x);
                if (_mm512_mask_cmpneq_epi32_mask(within, d, c.packed) == 0) continue;
                const __m512i w =
                    _mm512_mask_mov_epi32(c.fade(_mm512_add_ps(c.dx2(idx), vDy2)), between(idx, ix0m1, ix1), c.alpha);
                const __m512i n = blend16(d, w, c.se, c.so);
                const unsigned moved = _mm512_mask_cmpneq_epi32_mask(within, n, d);
                if (moved == 0) continue;
                _mm512_mask_storeu_epi32(row + x, static_cast<__mmask16>(moved), n);
                first = std::min(first, x + __builtin_ctz(moved));
                last = std::max(last, x + 31 - __builtin_clz(moved));
            }
        };
        ringGroups(r.sx0, runBegin);
        if (runEnd > runBegin) {
            if (opaque) {
                auto differs = [&](int gx) HL_AVX512 {
                    return static_cast<unsigned>(_mm512_cmpneq_epi32_mask(_mm512_loadu_si512(row + gx), c.packed));
                };
                int gx = runBegin;
                unsigned m = 0;
                for (; gx < runEnd; gx += kLanes)
                    if ((m = differs(gx)) != 0) break;
                if (m != 0) {
                    int gl = runEnd - kLanes;
                    unsigned ml = 0;
                    while ((ml = differs(gl)) == 0) gl -= kLanes;
                    first = std::min(first, gx + __builtin_ctz(m));
                    last = std::max(last, gl + 31 - __builtin_clz(ml));
                    for (; gx <= gl; gx += kLanes) _mm512_storeu_si512(row + gx, c.packed);
                }
            } else {
                for (int gx = runBegin; gx < runEnd; gx += kLanes) {
                    const __m512i d = _mm512_loadu_si512(row + gx);
                    const __m512i n = blend16(d, c.alpha, c.se, c.so);
                    const unsigned moved = _mm512_cmpneq_epi32_mask(n, d);
                    if (moved == 0) continue;
                    _mm512_storeu_si512(row + gx, n);
                    first = std::min(first, gx + __builtin_ctz(moved));
                    last = std::max(last, gx + 31 - __builtin_clz(moved));
                }
            }
        }
        ringGroups(runEnd, r.sx1);
        if (last >= first) changed.add(y, first, last + 1);
    }
    return changed.rect();
}

#pragma GCC diagnostic pop

bool cpuSupportsAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

bool cpuSupportsAvx2() { return __builtin_cpu_supports("avx2"); }

#endif

Kernel bestKernel() {
#if defined(HL_STAMP_X86)
    static const Kernel chosen = [] {
        __builtin_cpu_init();
        if (cpuSupportsAvx512()) return &stampAvx512;
        return cpuSupportsAvx2() ? &stampAvx2 : &stampSse2;
    }();
    return chosen;
#else
    return &stampScalar;
#endif
}

namespace {
Kernel gChosen = nullptr;
}  // namespace

Kernel activeKernel() { return gChosen ? gChosen : bestKernel(); }
void setActiveKernel(Kernel kernel) { gChosen = kernel; }

int availableKernels(Named* out, int capacity) {
    int n = 0;
    auto add = [&](const char* name, Kernel k) {
        if (n < capacity) out[n] = {name, k};
        ++n;
    };
    add("scalar", &stampScalar);
#if defined(HL_STAMP_X86)
    add("sse2", &stampSse2);
    if (cpuSupportsAvx2()) add("avx2", &stampAvx2);
    if (cpuSupportsAvx512()) add("avx512", &stampAvx512);
#endif
    return std::min(n, capacity);
}

}  // namespace hl::stamp
