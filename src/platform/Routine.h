#pragma once
// Timed routines: C++20 coroutines that a component starts and stops by name.
//
//   Routine MyComponent::blink(int times) {
//       for (int i = 0; i < times; ++i) { toggle(); co_await WaitForSeconds{0.5f}; }
//   }
//   startRoutine("blink", blink(3));
//
// A routine is created suspended; Component::startRoutine runs it at once, inside the call,
// up to its first co_await. Only the three waits below may be awaited. Pass what a routine
// needs as parameters by value: a coroutine lambda's captures dangle once the lambda is gone.
#include <cstddef>
#include <exception>
#include <utility>

#include "platform/CoroutineCompat.h"

namespace hl {

// Ends in the first frame at which `seconds` of game time have passed since the wait began.
struct WaitForSeconds {
    float seconds;
};
// Ends in the next frame, after that frame's updates.
struct WaitForNextFrame {};
// Ends at the end of the current frame, after updates and drawing.
struct WaitForEndOfFrame {};

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

// Where routines' coroutine frames live: blocks kept for reuse, in size classes, per thread, so
// that starting a routine in a frame allocates nothing once blocks of its size exist.
// reserveRoutineFrames puts a few blocks of every class in place (Scene::begin calls it); a
// frame larger than the largest class comes from operator new.
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;
void reserveRoutineFrames();

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0.0f;

        static void* operator new(std::size_t size) { return allocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { freeRoutineFrame(frame, size); }

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Game logic reports no errors by exception; one escaping a routine is a bug.
        void unhandled_exception() noexcept { std::terminate(); }

        coro::suspend_always await_transform(WaitForSeconds w) noexcept {
            wait = WaitKind::Seconds;
            seconds = w.seconds;
            return {};
        }
        coro::suspend_always await_transform(WaitForNextFrame) noexcept {
            wait = WaitKind::NextFrame;
            return {};
        }
        coro::suspend_always await_transform(WaitForEndOfFrame) noexcept {
            wait = WaitKind::EndOfFrame;
            return {};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // Hands the coroutine to the scheduler, which destroys it when it ends or is stopped.
    Handle release() noexcept { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void reset() noexcept {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

}  // namespace hl
