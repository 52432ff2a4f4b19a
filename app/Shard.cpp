/*
 * Parses K/N and turns it into a range of match numbers; both ends come from cut(), so one slice
 * ends exactly where the next begins.
 */
#include "Shard.h"

#include <charconv>

namespace hl {

namespace {
bool parseWhole(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up: in "3/8/2" the part "8/2" stops at its slash and is refused.
    return ec == std::errc() && ptr == end;
}

// total * k / n without overflow for any run the simulator accepts (at most 10^7 matches
// times 10^6 shards fits in 64 bits).
std::size_t cut(std::size_t total, int k, int n) {
    // Multiplying first keeps the remainder: 10 matches in 3 slices are cut at 0, 3, 6 and 10,
    // giving 3, 3 and 4.
    return static_cast<std::size_t>(static_cast<unsigned long long>(total) * static_cast<unsigned long long>(k) /
                                    static_cast<unsigned long long>(n));
}
}  // namespace

std::optional<Shard> Shard::parse(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    Shard s;
    if (!parseWhole(text.substr(0, slash), s.index) || !parseWhole(text.substr(slash + 1), s.count)) return std::nullopt;
    if (s.index < 1 || s.count < 1 || s.index > s.count || s.count > kMaxCount) return std::nullopt;
    return s;
}

std::size_t Shard::begin(std::size_t total) const { return cut(total, index - 1, count); }

std::size_t Shard::end(std::size_t total) const { return cut(total, index, count); }

}  // namespace hl
