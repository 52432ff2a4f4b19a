/*
 * Works byte by byte, so a two-byte UTF-8 letter becomes two question marks, and the three dots
 * come on top of the limit.
 */
#include "engine/LogText.h"

namespace hl {

std::string printableForLog(std::string_view text, std::size_t limit) {
    std::string out;
    const std::size_t n = text.size() < limit ? text.size() : limit;
    out.reserve(n + 3);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace hl
