/*
 * Adds up match records into counts, a list of survival times and a sum of seconds, and prints
 * them as text or JSON. Single records come in through add(), whole parts of a run through
 * append(); figures() and fromFigures() carry a summary out to a shard's file and back, the latter
 * with checks. Means, medians and shares are worked out from the stored figures when asked for.
 * survival_ keeps the order of adding, so append() depends on its caller to pass the parts in
 * match order.
 */
#include "RunSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numeric>

#include "MatchRunner.h"

namespace hl {

namespace {
constexpr double kZ95 = 1.959963984540054;  // the normal quantile of 0.975
constexpr const char* kOrdinals[7] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};

double share(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }
// Three decimals: the figures scripts compare, the same on every machine.
double rounded3(double v) { return std::round(v * 1000.0) / 1000.0; }
}  // namespace

RateInterval wilsonInterval(int successes, int trials) {
    // No trials say nothing: the whole range, not a certain 0 % (a run stopped before its first
    // match ended).
    if (trials <= 0) return {0.0, 0.0, 1.0};
    const double n = trials;
    const double p = share(successes, trials);
    const double z2 = kZ95 * kZ95;
    const double denom = 1.0 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / denom;
    const double half = kZ95 * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / denom;
    // At 0 and at all trials the bound is exactly the rate; rounding must not move it inside.
    const double low = successes <= 0 ? 0.0 : std::max(0.0, centre - half);
    const double high = successes >= trials ? 1.0 : std::min(1.0, centre + half);
    return {p, low, high};
}

void RunSummary::add(const MatchRecord& r) {
    ++matches_;
    if (r.won) ++won_;
    // A placing outside 1 to 7 counts as a match but in no column, so the placings may add up to
    // less than the matches.
    if (r.placing >= 1 && r.placing <= 7) ++placings_[static_cast<std::size_t>(r.placing - 1)];
    survival_.push_back(r.survival);
    if (r.secondChanceOffered) ++offered_;
    if (r.secondChanceTaken) ++taken_;
    matchSeconds_ += r.seconds;
}

void RunSummary::append(const RunSummary& later) {
    matches_ += later.matches_;
    won_ += later.won_;
    for (std::size_t i = 0; i < placings_.size(); ++i) placings_[i] += later.placings_[i];
    // Order matters to the last bit: the mean adds doubles from first to last, so the parts must
    // be appended in match order to give the mean of an undivided run.
    survival_.insert(survival_.end(), later.survival_.begin(), later.survival_.end());
    offered_ += later.offered_;
    taken_ += later.taken_;
    matchSeconds_ += later.matchSeconds_;
}

RunSummary::Figures RunSummary::figures() const {
    return {matches_, won_, placings_, survival_, offered_, taken_, matchSeconds_};
}

std::optional<RunSummary> RunSummary::fromFigures(Figures f) {
    const auto within = [&](int n) { return n >= 0 && n <= f.matches; };
    // Wide enough that seven large ints cannot overflow the sum.
    long long placed = 0;
    for (int c : f.placings) {
        if (c < 0) return std::nullopt;
        placed += c;
    }
    // A negative match count is refused before it is cast to size_t, where it would become a huge
    // number.
    if (f.matches < 0 || !within(f.won) || !within(f.offered) || !within(f.taken) || placed > f.matches ||
        f.survival.size() != static_cast<std::size_t>(f.matches) ||
        !std::isfinite(f.matchSeconds))
        return std::nullopt;
    for (double s : f.survival)
        if (!std::isfinite(s)) return std::nullopt;
    RunSummary r;
    r.matches_ = f.matches;
    r.won_ = f.won;
    r.placings_ = f.placings;
    r.survival_ = std::move(f.survival);
    r.offered_ = f.offered;
    r.taken_ = f.taken;
    r.matchSeconds_ = f.matchSeconds;
    return r;
}

double RunSummary::meanSurvival() const {
    if (survival_.empty()) return 0.0;
    return std::accumulate(survival_.begin(), survival_.end(), 0.0) / static_cast<double>(survival_.size());
}

double RunSummary::medianSurvival() const {
    if (survival_.empty()) return 0.0;
    // Sorts a copy, since survival_ must keep its order. Times 30, 10, 20, 40 give (20 + 30) / 2 =
    // 25; 30, 10, 20 give the middle one, 20.
    std::vector<double> sorted = survival_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

std::string RunSummary::text(std::uint64_t seed, int fps) const {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "The player over %d matches:\n", matches_);
    out += line;
    const RateInterval w = winRate();
    std::snprintf(line, sizeof line, "  Win rate       %5.1f %%  (95 %% interval %.1f %% to %.1f %%)\n", 100.0 * w.rate,
                  100.0 * w.low, 100.0 * w.high);
    out += line;
    out += "  Placing       ";
    for (const char* o : kOrdinals) {
        // A cell is at least eight characters wide, here and in the two rows below, where the
        // share spends one on its percent sign, so the columns line up.
        std::snprintf(line, sizeof line, " %7s", o);
        out += line;
    }
    out += "\n  Matches       ";
    for (int c : placings_) {
        std::snprintf(line, sizeof line, " %7d", c);
        out += line;
    }
    out += "\n  Share         ";
    for (int c : placings_) {
        std::snprintf(line, sizeof line, " %6.1f%%", 100.0 * share(c, matches_));
        out += line;
    }
    std::snprintf(line, sizeof line, "\n  Survival       mean %.1f s, median %.1f s\n", meanSurvival(), medianSurvival());
    out += line;
    std::snprintf(line, sizeof line, "  Second chance  taken in %d of %d matches (%.1f %%), offered in %d\n", taken_,
                  matches_, 100.0 * share(taken_, matches_), offered_);
    out += line;
    // Last, on one line, where scripts and people have always found it.
    std::snprintf(line, sizeof line, "Summary: %d matches, %d won, %d lost, %.1f match-seconds, seed %llu, %d fps\n",
                  matches_, won_, matches_ - won_, matchSeconds_, static_cast<unsigned long long>(seed), fps);
    out += line;
    return out;
}

std::string RunSummary::json(std::uint64_t seed, int fps) const {
    const RateInterval w = winRate();
    nlohmann::json counts = nlohmann::json::array();
    nlohmann::json shares = nlohmann::json::array();
    for (int c : placings_) {
        counts.push_back(c);
        shares.push_back(rounded3(share(c, matches_)));
    }
    // Shares here are fractions from 0 to 1, while text() prints percentages. "lost" is every
    // match not won, and with no matches the win rate is 0 and its interval 0 to 1.
    const nlohmann::json j = {
        {"matches", matches_},
        {"seed", seed},
        {"fps", fps},
        {"won", won_},
        {"lost", matches_ - won_},
        {"win_rate", rounded3(w.rate)},
        {"win_rate_95", {rounded3(w.low), rounded3(w.high)}},
        {"placings", {{"counts", counts}, {"shares", shares}}},
        {"survival_seconds", {{"mean", rounded3(meanSurvival())}, {"median", rounded3(medianSurvival())}}},
        {"second_chance", {{"offered", offered_}, {"taken", taken_}, {"share", rounded3(share(taken_, matches_))}}},
        {"match_seconds", rounded3(matchSeconds_)},
    };
    return j.dump() + "\n";
}

}  // namespace hl
