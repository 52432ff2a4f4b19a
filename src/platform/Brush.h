#pragma once
// A painting brush: a soft disc of one colour.
#include "platform/Color.h"

namespace hl {

struct Brush {
    Color color;
    // Disc radius as a share of the painted surface's width: 0.01 on a 1024-texel canvas is a
    // radius of about 10 texels.
    float scale = 0.01f;
    // Share of the radius painted at full strength; the rest fades out, for an anti-aliased edge.
    float hardness = 0.8f;
};

}  // namespace hl
