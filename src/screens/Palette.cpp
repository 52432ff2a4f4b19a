#include "screens/Palette.h"

#include <algorithm>
#include <cmath>

namespace hl {

const std::vector<Color>& paletteColors(PaletteKind kind) {
    // Tuned from the original eight hues until every pair stays at least 10 apart (CIEDE2000)
    // under simulated protanopia, deuteranopia and tritanopia, and each reads with dark or
    // white ink at 4.5:1 or more.
    static const std::vector<Color> bright = {
        {0.75f, 0.04f, 0.17f, 1},  // cherry
        {0.36f, 0.46f, 1.00f, 1},  // cobalt
        {0.15f, 0.71f, 0.47f, 1},  // leaf
        {0.90f, 0.73f, 0.03f, 1},  // sunflower
        {0.37f, 0.16f, 0.86f, 1},  // violet
        {0.77f, 0.42f, 0.00f, 1},  // tangerine
        {0.19f, 0.85f, 1.00f, 1},  // teal
        {1.00f, 0.47f, 0.76f, 1},  // bubblegum
    };
    // Seven colours of a palette made for colour-blind viewers and a deep indigo, pushed
    // apart in lightness so that the nearest pair stays about 15 apart under each simulation.
    static const std::vector<Color> safe = {
        {0.89f, 0.58f, 0.32f, 1},  // orange
        {0.38f, 0.84f, 1.00f, 1},  // sky
        {0.28f, 0.64f, 0.56f, 1},  // bluish green
        {1.00f, 0.83f, 0.00f, 1},  // yellow
        {0.07f, 0.35f, 0.61f, 1},  // blue
        {0.76f, 0.25f, 0.01f, 1},  // vermilion
        {0.67f, 0.46f, 0.73f, 1},  // reddish purple
        {0.05f, 0.08f, 0.35f, 1},  // indigo
    };
    return kind == PaletteKind::ColourBlind ? safe : bright;
}

std::optional<PaletteKind> parsePalette(std::string_view name) {
    if (name == "default") return PaletteKind::Default;
    if (name == "colour-blind") return PaletteKind::ColourBlind;
    return std::nullopt;
}

const char* paletteName(PaletteKind kind) { return kind == PaletteKind::ColourBlind ? "colour-blind" : "default"; }

const char* paletteLabel(PaletteKind kind) {
    return kind == PaletteKind::ColourBlind ? "Palette: colour-blind" : "Palette: standard";
}

float relativeLuminance(Color c) {
    auto linear = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrastRatio(Color a, Color b) {
    const float la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color inkOn(Color background) {
    return contrastRatio(kDarkInk, background) >= contrastRatio(kLightInk, background) ? kDarkInk : kLightInk;
}

}  // namespace hl
