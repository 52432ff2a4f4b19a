#pragma once
// One of N equal slices of a run's matches (`--shard K/N`). A run's matches, or a sweep's grid
// points times matches, are numbered 0 to total - 1 in the order the unsharded run prints them;
// slice K holds [begin, end), slices follow one another in K order without gaps or overlap,
// and their sizes differ by at most one.
#include <cstddef>
#include <optional>
#include <string_view>

namespace hl {

struct Shard {
    int index = 1;  // K, from 1
    int count = 1;  // N

    static constexpr int kMaxCount = 1000000;

    // "K/N" with 1 <= K <= N <= kMaxCount; nothing for any other text.
    static std::optional<Shard> parse(std::string_view text);

    std::size_t begin(std::size_t total) const;
    std::size_t end(std::size_t total) const;
};

}  // namespace hl
