#include "screens/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace hl {

std::string formatOneDecimal(float value) {
    if (!std::isfinite(value)) return "0.0";
    // Percentages are multiples of 1/64, so exact halves of a tenth are common; printf would
    // round those to even, the game has always rounded them up.
    const double tenths = std::floor(std::fabs(static_cast<double>(value)) * 10.0 + 0.5);
    const bool negative = value < 0.0f && tenths > 0.0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%.0f.%d", negative ? "-" : "", std::floor(tenths / 10.0),
                  static_cast<int>(std::fmod(tenths, 10.0)));
    return buf;
}

}  // namespace hl
