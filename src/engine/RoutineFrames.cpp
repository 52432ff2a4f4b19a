#include <array>
#include <cstdint>
#include <new>

#include "platform/Routine.h"

namespace hl {

namespace {

// Classes of 64, 128, ... 4096 bytes. Our routines' frames are a few hundred bytes; a handful of
// each class covers every routine a scene runs at once.
constexpr std::size_t kSmallest = 64;
constexpr int kClasses = 7;
constexpr int kReserved = 8;

struct FreeBlock {
    FreeBlock* next;
};

int classOf(std::size_t size) {
    std::size_t block = kSmallest;
    for (int c = 0; c < kClasses; ++c, block *= 2)
        if (size <= block) return c;
    return -1;
}

std::size_t blockSize(int c) { return kSmallest << c; }

// Per thread, so no lock: one thread runs a scene, and a frame freed on another thread simply
// joins that thread's lists. The blocks go back to the system when the thread ends.
struct Pool {
    std::array<FreeBlock*, kClasses> free{};
    std::array<int, kClasses> count{};
    ~Pool() {
        for (FreeBlock*& head : free)
            while (head) {
                FreeBlock* b = head;
                head = b->next;
                ::operator delete(static_cast<void*>(b));
            }
    }
    void put(int c, void* p) {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free[static_cast<std::size_t>(c)];
        free[static_cast<std::size_t>(c)] = b;
        ++count[static_cast<std::size_t>(c)];
    }
};

Pool& pool() {
    thread_local Pool p;
    return p;
}

}  // namespace

void* allocateRoutineFrame(std::size_t size) {
    const int c = classOf(size);
    if (c < 0) return ::operator new(size);
    Pool& p = pool();
    FreeBlock*& head = p.free[static_cast<std::size_t>(c)];
    if (!head) return ::operator new(blockSize(c));
    FreeBlock* b = head;
    head = b->next;
    --p.count[static_cast<std::size_t>(c)];
    return b;
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    const int c = classOf(size);
    if (c < 0) {
        ::operator delete(frame);
        return;
    }
    pool().put(c, frame);
}

void reserveRoutineFrames() {
    Pool& p = pool();
    for (int c = 0; c < kClasses; ++c)
        while (p.count[static_cast<std::size_t>(c)] < kReserved) p.put(c, ::operator new(blockSize(c)));
}

}  // namespace hl
