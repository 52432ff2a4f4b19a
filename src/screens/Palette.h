#pragma once
// The two sets of pawn colours the player can choose between, and the ink that reads on each.
// Both keep their eight colours apart for viewers with any of the three common colour-vision
// deficiencies as well as for everyone else; "colour-blind" keeps them further apart still,
// spread over lightness, at the cost of a less bright look.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Color.h"

namespace hl {

enum class PaletteKind { Default, ColourBlind };

// The eight colours of a palette, in the order the colour controls step through them.
const std::vector<Color>& paletteColors(PaletteKind kind);
// "default" or "colour-blind"; nothing for any other text.
std::optional<PaletteKind> parsePalette(std::string_view name);
const char* paletteName(PaletteKind kind);
// What the menu toggle reads for each palette.
const char* paletteLabel(PaletteKind kind);

// Relative luminance of an sRGB colour (alpha ignored), 0 for black to 1 for white.
float relativeLuminance(Color c);
// The contrast ratio of two colours, 1 to 21.
float contrastRatio(Color a, Color b);

// Text for a row of colour `background`: dark ink on light colours, white on dark ones,
// whichever contrasts more.
Color inkOn(Color background);
inline constexpr Color kDarkInk{0.07f, 0.07f, 0.09f, 1.0f};
inline constexpr Color kLightInk{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace hl
