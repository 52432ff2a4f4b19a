#include "support/ReferenceStamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/BoxCollider.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hl::test {

namespace {

// Clamps in float before converting: a far-off hit must not overflow the int cast.
int clampToInt(float f, int lo, int hi) {
    if (!(f > static_cast<float>(lo))) return lo;
    if (f >= static_cast<float>(hi)) return hi;
    return static_cast<int>(f);
}

// First texel index whose centre (i + 0.5) lies strictly right of `edge`.
// floor without a library call: x86-64's baseline has no rounding instruction, and a stamp
// takes four of these per row. Floats of 2^23 and beyond are whole already.
float floorFast(float f) {
    if (!(std::fabs(f) < 8388608.0f)) return f;
    const float t = static_cast<float>(static_cast<int>(f));
    return t > f ? t - 1.0f : t;
}

float firstCentreAfter(float edge) { return floorFast(edge - 0.5f) + 1.0f; }
// One past the last texel index whose centre lies strictly left of `edge`.
float endCentreBefore(float edge) { return -floorFast(0.5f - edge); }

// Moves a texel towards `src` by weight/256 (0..256), every byte alike:
//   out = dst + ((src - dst) * w + 128) >> 8  ==  (src * w + dst * (256 - w) + 128) >> 8,
// rounded to nearest, never past src, exactly src at w == 256. Bytes are worked two at a
// time in 16-bit lanes (the largest lane value, 255 * 256 + 128, still fits), and since all
// four bytes get the same treatment the r, g, b, a memory order holds on any endianness.
inline std::uint32_t blendTexel(std::uint32_t dst, std::uint32_t src, std::uint32_t weight) {
    constexpr std::uint32_t kLanes = 0x00FF00FFu;
    constexpr std::uint32_t kHalf = 0x00800080u;
    const std::uint32_t keep = 256u - weight;
    const std::uint32_t even = (((src & kLanes) * weight + (dst & kLanes) * keep + kHalf) >> 8) & kLanes;
    const std::uint32_t odd = (((src >> 8) & kLanes) * weight + ((dst >> 8) & kLanes) * keep + kHalf) & ~kLanes;
    return even | odd;
}

#if defined(__SSE2__)
// Four texels at once, each moved towards `src` by its own weight/256, exactly as blendTexel
// does, in 16-bit lanes (the largest value, 255 * 256 + 128, still fits).
inline void blend4(std::uint32_t* texels, __m128i weights32, std::uint32_t src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(256);
    auto mix = [&](__m128i d, __m128i w) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, _mm_sub_epi16(full, w)));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i w16 = _mm_packs_epi32(weights32, weights32);  // w0 w1 w2 w3 w0 w1 w2 w3
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);         // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(texels), _mm_packus_epi16(lo, hi));
}
#endif

// Texels row[from..to) moved towards `src` by one weight/256.
void blendRun(std::uint32_t* row, int from, int to, std::uint32_t src, std::uint32_t weight) {
    int x = from;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(static_cast<int>(weight));
    for (; x + 4 <= to; x += 4) blend4(row + x, w, src);
#endif
    for (; x < to; ++x) row[x] = blendTexel(row[x], src, weight);
}

}  // namespace

bool ReferenceCanvas::paint(const Brush& brush, Vec3 hitPoint, TexelRect* box) {
    const RayHit hit{nullptr, hitPoint};
    const float u = (hit.point.x - (centre.x - worldSize.x * 0.5f)) / worldSize.x * static_cast<float>(width);
    const float v = (hit.point.z - (centre.z - worldSize.y * 0.5f)) / worldSize.y * static_cast<float>(height);
    const float radius = brush.scale * static_cast<float>(width);
    if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(radius) || !(radius > 0.0f)) return false;

    // Texels whose centres lie inside the disc's bounding square, clipped to the canvas.
    const int x0 = clampToInt(firstCentreAfter(u - radius), 0, width);
    const int x1 = clampToInt(endCentreBefore(u + radius), 0, width);
    const int y0 = clampToInt(firstCentreAfter(v - radius), 0, height);
    const int y1 = clampToInt(endCentreBefore(v + radius), 0, height);
    if (x0 >= x1 || y0 >= y1) return false;

    const float hardness = std::clamp(brush.hardness, 0.0f, 1.0f);
    const float inner = hardness * radius;
    const float ring = radius - inner;
    const float r2 = radius * radius;
    const float inner2 = inner * inner;

    const std::uint32_t packed = PaintCanvas::pack(brush.color);
    // Brush alpha as a weight out of 256; 256 means the interior is simply overwritten.
    const std::uint32_t alphaWeight =
        static_cast<std::uint32_t>(std::clamp(brush.color.a, 0.0f, 1.0f) * 256.0f + 0.5f);
    const float fadeScale = ring > 0.0f ? static_cast<float>(alphaWeight) / ring : 0.0f;

#if defined(__SSE2__)
    const __m128 vLanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128 vHalf = _mm_set1_ps(0.5f), vU = _mm_set1_ps(u);
    const __m128 vRadius = _mm_set1_ps(radius), vScale = _mm_set1_ps(fadeScale);
    const __m128 vMax = _mm_set1_ps(static_cast<float>(alphaWeight)), vZero = _mm_setzero_ps();
#endif
    for (int y = y0; y < y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - v;
        const float dy2 = dy * dy;
        if (dy2 >= r2) continue;
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);

        // The row's span inside the disc, and within it the span at full strength. The
        // coverage is continuous, so rounding at either span's ends costs at most one step.
        const float half = std::sqrt(r2 - dy2);
        const int sx0 = clampToInt(firstCentreAfter(u - half), x0, x1);
        const int sx1 = clampToInt(endCentreBefore(u + half), x0, x1);
        int ix0 = sx0, ix1 = sx0;
        if (ring <= 0.0f) {
            ix1 = sx1;
        } else if (dy2 < inner2) {
            const float innerHalf = std::sqrt(inner2 - dy2);
            ix0 = clampToInt(firstCentreAfter(u - innerHalf), sx0, sx1);
            ix1 = clampToInt(endCentreBefore(u + innerHalf), ix0, sx1);
        }

        if (alphaWeight == 256)
            std::fill(row + ix0, row + ix1, packed);
        else
            blendRun(row, ix0, ix1, packed, alphaWeight);

        // Coverage * alpha, in 256ths; a weight of 0 leaves the texel as it was. The fade ring
        // is most of a stamp's cost, so x86 works it four texels at a time, with the same
        // operations in the same order as the scalar tail, hence the same bytes. A group may
        // run on past `to` up to `limit`: into texels outside the disc, whose weight is 0, or
        // into an interior just overwritten with the brush colour, which weight 256 keeps.
        auto fade = [&](int from, int to, int limit) {
            int x = from;
#if defined(__SSE2__)
            const __m128 vDy2 = _mm_set1_ps(dy2);
            for (; x < to && x + 4 <= limit; x += 4) {
                const __m128 fx = _mm_add_ps(_mm_set1_ps(static_cast<float>(x)), vLanes);
                const __m128 dx = _mm_sub_ps(_mm_add_ps(fx, vHalf), vU);
                const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vDy2));
                const __m128 w = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(vRadius, d), vScale), vZero), vMax);
                blend4(row + x, _mm_cvttps_epi32(_mm_add_ps(w, vHalf)), packed);
            }
#else
            (void)limit;  // only the four-wide groups run past `to`
#endif
            for (; x < to; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - u;
                const float d = std::sqrt(dx * dx + dy2);
                const float weight = std::clamp((radius - d) * fadeScale, 0.0f, static_cast<float>(alphaWeight));
                row[x] = blendTexel(row[x], packed, static_cast<std::uint32_t>(weight + 0.5f));
            }
        };
        if (ring > 0.0f) {
            fade(sx0, ix0, alphaWeight == 256 ? ix1 : ix0);
            fade(ix1, sx1, width);
        }
    }

    if (box) *box = {x0, y0, x1, y1};
    return true;
}

}  // namespace hl::test
