#pragma once
// Numbers as the player sees them.
#include <string>
#include <string_view>

namespace hl {

// "0.0": at least one integer digit, exactly one decimal, halves rounded away from zero
// (12.46 -> "12.5", 0.25 -> "0.3", 0.1 -> "0.1"), with the given decimal separator.
std::string formatOneDecimal(float value, std::string_view decimalSeparator = ".");

}  // namespace hl
