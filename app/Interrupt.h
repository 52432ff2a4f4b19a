#pragma once
// Ctrl-C during a long command-line run, or a stop from outside (kill, timeout, a batch
// scheduler's limit: SIGTERM; a closed terminal or ssh session: SIGHUP). The first such signal
// only raises a flag, which the run reads between frames: it then finishes the line it is
// writing, prints what it has, removes its unfinished files and exits with 128 + the signal's
// number (130 for Ctrl-C), as the shell reports it. The handler resets itself, so a second
// one ends the process at once, as a user who presses Ctrl-C twice expects.
namespace hl {

class Interrupt {
public:
    // Installs the handler for SIGINT, SIGTERM and SIGHUP, but leaves alone any of them that
    // was ignored on entry (nohup's SIGHUP). Call once, from main(), before the run starts.
    static void catchStops();
    // True once one arrived (or request() was called).
    static bool requested();
    // Raises the flag without a signal, as a SIGINT would; for tests.
    static void request();
    static void clear();
    // 128 + the number of the signal that stopped the run (130 when none did).
    static int exitCode();
    // The signals a run stops on, for a worker to ignore (its parent ends it) and for the
    // parent to hold back outside its wait.
    static const int kSignals[3];
};

}  // namespace hl
