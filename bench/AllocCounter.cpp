#include "AllocCounter.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<std::uint64_t> gCalls{0};
inline void count() { gCalls.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t hl::bench::allocationCount() { return gCalls.load(std::memory_order_relaxed); }

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (the tests that link this), its allocator serves every call, and tells
// a hook of each one; replacing malloc there would take memory from under it.
// The sanitizer runtime's own entry point (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void onAllocation(const volatile void*, std::size_t) { count(); }
void onRelease(const volatile void*) {}
const int gHooked = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
}  // namespace

#else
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

#endif
