#pragma once
// Numbers as the player sees them. The decimal separator is always a point.
#include <string>

namespace hl {

// "0.0": at least one integer digit, exactly one decimal, halves rounded away from zero
// (12.46 -> "12.5", 0.25 -> "0.3", 0.1 -> "0.1").
std::string formatOneDecimal(float value);

}  // namespace hl
