/*
 * Searches the captured lines one at a time, so text spread over two lines is not found.
 */
#include "support/CaptureLog.h"

#include <algorithm>

namespace hl {

bool CaptureLog::contains(std::string_view substring) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(substring) != std::string::npos; });
}

}  // namespace hl
