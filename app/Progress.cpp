/*
 * Draws a progress line over itself by starting each one with a carriage return. update() decides
 * by the clock whether to draw, and drawn_ records whether a line is on the terminal, so hide()
 * and finish() write nothing when there is none.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace hl {

namespace {
constexpr auto kQuiet = std::chrono::seconds(1);             // short runs print nothing
constexpr auto kRedraw = std::chrono::milliseconds(200);    // a terminal need not see more
// Wider than the longest line; a literal, so a hide() per match allocates nothing.
constexpr char kWipe[] = "\r                                                            \r";
}  // namespace

Progress::Progress(std::ostream& err, bool enabled, long long total) : err_(err), enabled_(enabled), total_(total) {}

bool Progress::wanted(const std::ostream& err) { return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1; }

bool Progress::besideStandardOutput() { return ::isatty(STDOUT_FILENO) == 1; }

void Progress::update(long long done) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kQuiet || (drawn_ && now - lastDrawn_ < kRedraw)) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // With 50 of 200 done after 5 s, the rate is 10 per s and 150 / 10 = 15 s are left.
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0.0;
    char line[128];
    // The trailing spaces cover the end of a longer line drawn before.
    std::snprintf(line, sizeof line, "\r%lld/%lld matches, %.0f per s, %.0f s left   ", done, total_, rate, left);
    err_ << line << std::flush;
    drawn_ = true;
}

void Progress::hide() {
    if (!drawn_) return;
    err_ << kWipe << std::flush;
    drawn_ = false;
}

void Progress::finish() { hide(); }

}  // namespace hl
