#pragma once
// Counts every call to the malloc family (malloc, calloc, realloc, the aligned ones) in the
// binary it is linked into, whoever makes it: operator new, the standard library, C libraries.
// Linked into hueland_bench and the tests that count allocations; the game never sees it. Under
// AddressSanitizer it counts through the sanitizer's allocation hook instead.
#include <cstdint>

namespace hl::bench {

// Calls that asked for memory since the process began (free is not counted: the figure that
// matters is whether anything was asked for).
std::uint64_t allocationCount();

}  // namespace hl::bench
