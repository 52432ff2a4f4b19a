#include "Interrupt.h"

#include <signal.h>

namespace hl {

namespace {

volatile sig_atomic_t raised = 0;

extern "C" void onSigint(int) { raised = 1; }

}  // namespace

void Interrupt::catchSigint() {
    struct sigaction action {};
    action.sa_handler = onSigint;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a write in progress carries on rather than failing with EINTR.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

bool Interrupt::requested() { return raised != 0; }

void Interrupt::request() { raised = 1; }

void Interrupt::clear() { raised = 0; }

}  // namespace hl
