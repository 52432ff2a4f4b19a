#include "Interrupt.h"

#include <signal.h>

namespace hl {

namespace {

volatile sig_atomic_t raised = 0;  // the signal's number, 0 before any

extern "C" void onStop(int signal) { raised = signal; }

}  // namespace

const int Interrupt::kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

void Interrupt::catchStops() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a write in progress carries on rather than failing with EINTR.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kSignals) {
        // One ignored on entry stays ignored: nohup, or a shell's `cmd &` for SIGINT.
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool Interrupt::requested() { return raised != 0; }

void Interrupt::request() { raised = SIGINT; }

void Interrupt::clear() { raised = 0; }

int Interrupt::exitCode() { return 128 + (raised != 0 ? static_cast<int>(raised) : SIGINT); }

}  // namespace hl
