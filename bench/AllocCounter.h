#pragma once
// Counts every call to the malloc family (malloc, calloc, realloc, the aligned ones) in the
// benchmark binary, whoever makes it: operator new, the standard library, C libraries. Linked into
// hueland_bench only; the game never sees it.
#include <cstdint>

namespace hl::bench {

// Calls that asked for memory since the process began (free is not counted: the figure that
// matters is whether anything was asked for).
std::uint64_t allocationCount();

}  // namespace hl::bench
