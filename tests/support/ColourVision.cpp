/*
 * Turns an sRGB colour into CIELAB, optionally through a colour-deficiency matrix, and measures
 * how far apart two Lab values look. The path in seenAs is gamma-coded RGB, linear RGB, matrix,
 * XYZ, Lab, and deltaE2000 compares two such results. Neither function keeps any state.
 */
#include "support/ColourVision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hl {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Undoes the sRGB gamma for a channel in 0 to 1: a straight line near black, a power curve above.
// At the joint, 0.04045 becomes about 0.0031.
double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// Machado et al. 2009, severity 1.0, rows map linear (r, g, b) to the simulated (r, g, b).
constexpr double kProtanopia[3][3] = {
    {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
constexpr double kDeuteranopia[3][3] = {
    {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
constexpr double kTritanopia[3][3] = {
    {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};

// Cube root with a straight segment for small t. At t = 0 it gives 16/116, which makes L exactly 0
// for black.
double labF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

}  // namespace

Lab seenAs(Color c, Vision vision) {
    double rgb[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    // Typical vision selects no matrix and skips the simulation step.
    const double(*m)[3] = vision == Vision::Protanopia     ? kProtanopia
                          : vision == Vision::Deuteranopia ? kDeuteranopia
                          : vision == Vision::Tritanopia   ? kTritanopia
                                                           : nullptr;
    if (m) {
        double out[3];
        // The sums can leave 0 to 1: pure green under protanopia gives a red of 1.052583, clamped
        // to 1. They go to `out` first because each row needs the unchanged input.
        for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
        std::copy(out, out + 3, rgb);
    }
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    // Dividing by the D65 white point makes white (1, 1, 1) come out as L = 100 with a and b at
    // about 0.
    const double fx = labF(x / 0.95047), fy = labF(y), fz = labF(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double deltaE2000(const Lab& p, const Lab& q) {
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
    // Stretches the a axis for dull colours: g is 0.5 when both chromas are 0 and approaches 0 for
    // vivid ones.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = std::atan2(b, a) / kDegree;
        return h < 0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    double dh = 0.0;
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        // Takes the shorter way round the hue circle: from 350 to 10 the raw difference is -340,
        // which becomes 20.
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(dh / 2.0 * kDegree);
    const double lMean = (p.L + q.L) / 2.0, cpMean = (c1p + c2p) / 2.0;
    // A grey has hue 0 here, so the plain sum is the other colour's hue. Otherwise the mean lies
    // on the shorter arc: 350 and 10 average to 0, not 180.
    double hMean = h1 + h2;
    if (c1p * c2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else
            hMean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos((hMean - 30.0) * kDegree) + 0.24 * std::cos(2.0 * hMean * kDegree) +
                     0.32 * std::cos((3.0 * hMean + 6.0) * kDegree) - 0.20 * std::cos((4.0 * hMean - 63.0) * kDegree);
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cp7 = std::pow(cpMean, 7.0);
    const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    // Lightness differences count fully at a mean L of 50 and less towards the ends: at 0 or 100
    // the divisor is about 1.75.
    const double sl = 1.0 + 0.015 * std::pow(lMean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cpMean, sh = 1.0 + 0.015 * cpMean * t;
    // Couples the chroma and hue differences for vivid colours near hue 275, and fades to almost
    // nothing away from it.
    const double rt = -std::sin(2.0 * dTheta * kDegree) * rc;
    return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                     rt * (dC / sc) * (dH / sh));
}

}  // namespace hl
