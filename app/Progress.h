#pragma once
// A progress line for long runs: matches done, the rate and the time left, rewritten in place on
// standard error. Shown only when standard error is a terminal and the run has taken more than
// a second; silent otherwise, so logs and pipes never see it. When standard output is a
// terminal too, the line steps aside for everything printed there (hide(), then update()
// draws it again), so that no printed line starts inside it.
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
    // True when standard output is a terminal, where the line would share a row with what is
    // printed: then hide() goes before every write there.
    static bool besideStandardOutput();

    // Draws the line at once after a hide(), otherwise at most every 200 ms.
    void update(long long done);
    // Wipes the line, if one is drawn, until the next update().
    void hide();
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
