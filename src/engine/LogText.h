#pragma once
// Text from outside (a file, a server's answer) made safe for one log line.
#include <cstddef>
#include <string>
#include <string_view>

namespace hl {

// `text` made safe for one log line: control and non-ASCII bytes become '?', and anything past
// `limit` bytes becomes "...".
std::string printableForLog(std::string_view text, std::size_t limit = 40);

}  // namespace hl
