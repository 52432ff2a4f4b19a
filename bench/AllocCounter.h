#pragma once
// Counts calls to the global operator new in the benchmark binary, so a benchmark can prove a
// frame allocates nothing. Linked into hueland_bench only; the game never sees it.
#include <cstdint>

namespace hl::bench {

// Calls to any global operator new (plain, array, nothrow, aligned) since the process began.
std::uint64_t allocationCount();

}  // namespace hl::bench
