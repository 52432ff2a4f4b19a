#pragma once
// The figures of a run (or of one sweep point) a designer reads: matches, the player's win
// rate with its 95 % Wilson interval, the player's placings 1st to 7th, mean and median
// survival, and how often a second chance was offered and taken. Fed one record at a time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hl {

struct MatchRecord;

// A share with its 95 % Wilson score interval, all in [0, 1]; for no trials a rate of 0 and
// the whole range, 0 to 1.
struct RateInterval {
    double rate = 0.0;
    double low = 0.0;
    double high = 0.0;
};
RateInterval wilsonInterval(int successes, int trials);

class RunSummary {
public:
    // What a summary is made of, as a shard's partial result stores it: survival holds one
    // time per match, in the order they were added.
    struct Figures {
        int matches = 0;
        int won = 0;
        std::array<int, 7> placings{};
        std::vector<double> survival;
        int offered = 0;
        int taken = 0;
        double matchSeconds = 0.0;
    };

    void add(const MatchRecord& record);
    // Adds the matches of `later`, played after those added so far: every figure is the one
    // adding its matches one by one gives, except matchSeconds, which adds two sums and may
    // differ from that in its last bit (a sweep, the one user, never prints it).
    void append(const RunSummary& later);

    Figures figures() const;
    // Nothing when the figures cannot belong to one run: counts outside 0..matches, placings
    // that add up to more than the matches, a survival time per match missing or not finite.
    static std::optional<RunSummary> fromFigures(Figures figures);

    int matches() const { return matches_; }
    int won() const { return won_; }
    RateInterval winRate() const { return wilsonInterval(won_, matches_); }
    // placings()[0] counts 1st places (wins), placings()[6] 7th (out first).
    const std::array<int, 7>& placings() const { return placings_; }
    double meanSurvival() const;
    double medianSurvival() const;
    int secondChancesOffered() const { return offered_; }
    int secondChancesTaken() const { return taken_; }
    double matchSeconds() const { return matchSeconds_; }

    // The lines after the results tables, the one-line "Summary: ..." last. `seed` and `fps`
    // only name the run.
    std::string text(std::uint64_t seed, int fps) const;
    // One JSON object on one line, for scripts.
    std::string json(std::uint64_t seed, int fps) const;

private:
    int matches_ = 0;
    int won_ = 0;
    std::array<int, 7> placings_{};
    std::vector<double> survival_;
    int offered_ = 0;
    int taken_ = 0;
    double matchSeconds_ = 0.0;
};

}  // namespace hl
