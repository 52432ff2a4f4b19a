#pragma once
// Ctrl-C during a long command-line run. The first SIGINT only raises a flag, which the run
// reads between frames: it then finishes the line it is writing, prints what it has and exits
// with 130, the shell's code for an interrupt. The handler resets itself, so a second Ctrl-C
// ends the process at once, as a user who presses it twice expects.
namespace hl {

class Interrupt {
public:
    // Installs the SIGINT handler. Call once, from main(), before the run starts.
    static void catchSigint();
    // True once a SIGINT arrived (or request() was called).
    static bool requested();
    // Raises the flag without a signal, as the handler does; for tests.
    static void request();
    static void clear();

    static constexpr int kExitCode = 130;  // 128 + SIGINT
};

}  // namespace hl
