#pragma once
// Colour science for the palette tests: how a colour looks under a simulated colour-vision
// deficiency, and how far apart two colours look (CIEDE2000 in CIELAB under D65).
#include "platform/Color.h"

namespace hl {

enum class Vision { Typical, Protanopia, Deuteranopia, Tritanopia };

struct Lab {
    double L, a, b;
};

// The sRGB colour as seen with `vision`. The deficiencies use the simulation matrices of
// Machado, Oliveira and Fernandes (2009) at severity 1, applied to linear RGB and clamped.
Lab seenAs(Color c, Vision vision);
// The CIEDE2000 colour difference (kL = kC = kH = 1).
double deltaE2000(const Lab& x, const Lab& y);

}  // namespace hl
