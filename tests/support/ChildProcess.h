#pragma once
// Runs a piece of a test in a forked child with a deadline, so that code which hangs (a read
// from a FIFO, a wait for a signal that never comes) fails the test instead of stalling the
// whole suite.
#include <chrono>
#include <functional>

namespace hl {

// Runs `work` in a child process; its return value is the child's exit code. Returns that
// code, or -1 when the child was still running after `limit` (it is then killed) or died by
// a signal. The child ends with _exit: it runs no destructors of the parent's objects.
int runInChildWithin(std::chrono::milliseconds limit, const std::function<int()>& work);

// Limits the size of any file this process writes to `bytes` (the soft limit; a negative value
// lifts it), so that a write fails midway with EFBIG as it would on a full disk. SIGXFSZ, which
// would end the process, is ignored meanwhile.
void limitFileSize(long long bytes);

}  // namespace hl
