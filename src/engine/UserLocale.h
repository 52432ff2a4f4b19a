#pragma once
// The user's number format, from the environment (LC_ALL, then LC_NUMERIC, then LANG).
#include <string>

namespace hl {

// The decimal separator of the user's numeric locale; "." when the locale is unset, "C",
// unknown or not installed on this machine.
std::string userDecimalSeparator();

}  // namespace hl
