#pragma once
// The coroutine library types under one name, hl::coro. Standard libraries that predate
// <coroutine> (the browser toolchain's libc++) still ship them as <experimental/coroutine>;
// the compiler takes either, so routines are written once against these aliases.
#if __has_include(<coroutine>)
#include <coroutine>
namespace hl::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace hl::coro
#else
#include <experimental/coroutine>
namespace hl::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace hl::coro
#endif
