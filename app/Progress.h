#pragma once
// A progress line for long runs: matches done, the rate and the time left, rewritten in place on
// standard error. Shown only when standard error is a terminal and the run has taken more than
// a second; silent otherwise, so logs and pipes never see it.
#include <chrono>
#include <iosfwd>

namespace hl {

class Progress {
public:
    // `enabled` is usually Progress::wanted(err).
    Progress(std::ostream& err, bool enabled, long long total);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // True when `err` is the process's standard error and that is a terminal.
    static bool wanted(const std::ostream& err);

    void update(long long done);
    // Clears the line, if one was drawn. Called by the destructor too.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool enabled_;
    long long total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
    bool drawn_ = false;
};

}  // namespace hl
