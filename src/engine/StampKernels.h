#pragma once
// The inner loops of PaintCanvas::paint, in one version per instruction set. Every version
// writes the same bytes; they differ only in how many texels they work at once. Engine-internal:
// the game sees PaintCanvas only.
#include <cstdint>

#include "platform/PaintCanvas.h"

namespace hl::stamp {

// One stamp, already placed on the canvas: the texels whose centres lie in the disc's bounding
// square are [x0, x1) × [y0, y1), clipped, non-empty.
struct Job {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u = 0.0f, v = 0.0f;  // the centre in texels
    float radius = 0.0f;
    float ring = 0.0f;     // width of the fade ring; 0 for a fully hard brush
    float r2 = 0.0f, inner2 = 0.0f;
    float fadeScale = 0.0f;  // weight per texel of distance inside the ring
    std::uint32_t packed = 0;
    std::uint32_t alphaWeight = 256;  // the interior's weight out of 256
};

// Stamps the disc and returns the bounding box of the texels whose bytes it changed (empty
// when every texel already held what the stamp would leave there).
using Kernel = TexelRect (*)(const Job&);

TexelRect stampScalar(const Job& job);
#if defined(__x86_64__)
TexelRect stampSse2(const Job& job);
// Only where the CPU has AVX2 (cpuSupportsAvx2()).
TexelRect stampAvx2(const Job& job);
bool cpuSupportsAvx2();
// Only where the CPU has AVX-512 F and BW (cpuSupportsAvx512()).
TexelRect stampAvx512(const Job& j);
bool cpuSupportsAvx512();
#endif

// The fastest version this CPU runs, chosen once.
Kernel bestKernel();
// What PaintCanvas::paint uses: bestKernel() unless a test or benchmark chose another
// (nullptr goes back to the best).
Kernel activeKernel();
void setActiveKernel(Kernel kernel);

struct Named {
    const char* name;
    Kernel kernel;
};
// Every version this CPU can run, the fastest last; for tests and benchmarks.
int availableKernels(Named* out, int capacity);

}  // namespace hl::stamp
