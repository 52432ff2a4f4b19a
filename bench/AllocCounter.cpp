#include "AllocCounter.h"

#include <atomic>
#include <cstddef>

// glibc lets a program replace its allocator by defining these; each one counts and then hands
// the call to glibc's own. Since operator new and every library call through them, nothing asks
// for memory unseen.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<std::uint64_t> gCalls{0};
inline void count() { gCalls.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t hl::bench::allocationCount() { return gCalls.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) {
    count();
    return __libc_realloc(p, size);
}

void free(void* p) { __libc_free(p); }

void* memalign(std::size_t align, std::size_t size) {
    count();
    return __libc_memalign(align, size);
}

void* aligned_alloc(std::size_t align, std::size_t size) {
    count();
    return __libc_memalign(align, size);
}

int posix_memalign(void** out, std::size_t align, std::size_t size) {
    count();
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(align, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

void* valloc(std::size_t size) {
    count();
    return __libc_memalign(4096, size);
}

void* pvalloc(std::size_t size) {
    count();
    return __libc_memalign(4096, (size + 4095) / 4096 * 4096);
}

}  // extern "C"
