#include "screens/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace hl {

std::string formatOneDecimal(float value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) return std::string("0").append(decimalSeparator).append("0");
    // Percentages are multiples of 1/64, so exact halves of a tenth are common; printf would
    // round those to even, the game has always rounded them up.
    const double tenths = std::floor(std::fabs(static_cast<double>(value)) * 10.0 + 0.5);
    const bool negative = value < 0.0f && tenths > 0.0;
    char whole[48];
    std::snprintf(whole, sizeof whole, "%s%.0f", negative ? "-" : "", std::floor(tenths / 10.0));
    std::string text(whole);
    text.append(decimalSeparator);
    text.push_back(static_cast<char>('0' + static_cast<int>(std::fmod(tenths, 10.0))));
    return text;
}

}  // namespace hl
