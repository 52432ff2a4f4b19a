/*
 * Turns the text of a parameter grid into axes of values and lays each combination out as a CSV
 * row. Parsing checks the text item by item and gives up at the first bad one, so a returned Sweep
 * holds only values within the limits of its keys. Axes keep the order of the text; that order
 * alone fixes which combination a point index means and how the CSV columns line up. Numbers are
 * read and written with from_chars and to_chars, so the locale never changes the decimal point.
 */
#include "Sweep.h"

#include <charconv>
#include <cmath>

#include "RunSummary.h"

namespace hl {

namespace {

// The whole text must be one finite number: "5x" leaves ptr short of the end, and "inf" or "nan",
// which from_chars accepts, fails isfinite. `out` may be overwritten even when this returns false.
bool parseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string fixed(double v, int decimals) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// The shortest decimal within `tolerance` of v, as a double: FROM + i * STEP carries float
// noise (0.1 * 3 is 0.30000000000000004) that must not reach the labels.
double snapped(double v, double tolerance) {
    // Tries one significant digit, then two, and so on. With v = 0.30000000000000004 and a
    // tolerance of 1e-10, the first try "3e-01" reads back as 0.3 and is returned. Seventeen
    // digits reproduce any finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        char buf[64];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
        double w = 0;
        if (ec == std::errc() && std::from_chars(buf, ptr, w).ec == std::errc() && std::fabs(w - v) <= tolerance)
            return w;
    }
    return v;
}

// Empty parts are kept, so "a,,b" gives three and an empty text gives one. The parts are views
// into `s` and must not outlive its characters.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::string Sweep::formatValue(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return fixed(v, 0);
    // The shortest digits that read back as v: grid values are snapped to short decimals when
    // made, so this is 0.3, not 0.30000000000000004, and 0.0000001 stays apart from 0.
    char buf[400];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, ptr) : fixed(v, 6);
}

// Leaves `error` alone on success.
std::optional<Sweep> Sweep::parse(std::string_view grid, const std::vector<SweepKey>& known, std::string& error) {
    Sweep sweep;
    if (grid.empty()) {
        error = "--sweep needs KEY=FROM:TO[:STEP],...";
        return std::nullopt;
    }
    std::size_t points = 1;
    for (std::string_view item : split(grid, ',')) {
        const std::size_t eq = item.find('=');
        // Without a '=' eq is npos and the name is the whole item; the range below is then empty
        // and is refused.
        const std::string_view name = item.substr(0, eq);
        const SweepKey* key = nullptr;
        for (const SweepKey& k : known)
            if (k.name == name) key = &k;
        if (!key) {
            std::string names;
            for (const SweepKey& k : known) names += (names.empty() ? "" : ", ") + k.name;
            error = "--sweep: unknown key '" + std::string(name) + "' (keys: " + names + ")";
            return std::nullopt;
        }
        for (const Axis& a : sweep.axes_)
            if (a.key == key->name) {
                error = "--sweep: " + key->name + " is given twice";
                return std::nullopt;
            }
        const std::vector<std::string_view> range =
            eq == std::string_view::npos ? std::vector<std::string_view>{} : split(item.substr(eq + 1), ':');
        double from = 0, to = 0, step = 1;
        if (range.size() < 2 || range.size() > 3 || !parseDouble(range[0], from) || !parseDouble(range[1], to) ||
            (range.size() == 3 && !parseDouble(range[2], step))) {
            error = "--sweep: '" + std::string(item) + "' is not KEY=FROM:TO[:STEP] with numbers";
            return std::nullopt;
        }
        // Also keeps the division below from dividing by zero.
        if (!(step > 0) || from > to) {
            error = "--sweep: " + key->name + " needs FROM <= TO and a STEP above 0";
            return std::nullopt;
        }
        const double span = (to - from) / step;
        // Compared as a double before the count is cast: a huge or infinite span would not fit the
        // integer, and the loop would fill memory.
        if (span + 1 > static_cast<double>(kMaxPoints)) {
            error = "--sweep: " + key->name + " has more than " + std::to_string(kMaxPoints) + " values";
            return std::nullopt;
        }
        Axis axis{key->name, {}};
        // Counted, not summed, so that steps like 0.1 do not drift past TO.
        const auto n = static_cast<std::size_t>(std::floor(span + 1e-9)) + 1;
        // For 0:0.3:0.1 the division gives 2.9999999999999996; the added 1e-9 lifts it over 3, so
        // n is 4 and 0.3 itself is included.
        for (std::size_t i = 0; i < n; ++i) {
            // Far below the step, far above the noise of the sum.
            const double v =
                i == 0 ? from : snapped(from + static_cast<double>(i) * step, 1e-9 * step);
            // Each value is tested, not just the ends: 1:2:0.5 on a whole-number key fails at 1.5.
            if (v < key->min || v > key->max || (key->whole && v != std::floor(v))) {
                error = "--sweep: " + key->name + " takes " + (key->whole ? "whole numbers" : "numbers") + " from " +
                        formatValue(key->min) + " to " + formatValue(key->max) + ", not " + formatValue(v);
                return std::nullopt;
            }
            axis.values.push_back(v);
        }
        // Cannot overflow: both factors are at most kMaxPoints here.
        points *= axis.values.size();
        if (points > kMaxPoints) {
            error = "--sweep: the grid has more than " + std::to_string(kMaxPoints) + " points";
            return std::nullopt;
        }
        sweep.axes_.push_back(std::move(axis));
    }
    return sweep;
}

std::size_t Sweep::pointCount() const {
    // The empty product would be 1, but a sweep without axes has no points.
    std::size_t n = axes_.empty() ? 0 : 1;
    for (const Axis& a : axes_) n *= a.values.size();
    return n;
}

// Reads i as a mixed-radix number whose last axis is the lowest digit. With axes of 2 and 3
// values, i = 4 gives 4 % 3 = 1 on the last axis, then 4 / 3 = 1 on the first. An i past
// pointCount() wraps around.
std::vector<double> Sweep::point(std::size_t i) const {
    std::vector<double> values(axes_.size());
    for (std::size_t a = axes_.size(); a-- > 0;) {
        const std::size_t n = axes_[a].values.size();
        values[a] = axes_[a].values[i % n];
        i /= n;
    }
    return values;
}

std::string Sweep::csvHeader() const {
    std::string h;
    for (const Axis& a : axes_) h += a.key + ",";
    h += "matches,won,win_rate,win_rate_low,win_rate_high,mean_survival_s,median_survival_s,second_chance_share\n";
    return h;
}

// The fields must stay in the order of csvHeader().
std::string Sweep::csvRow(std::size_t i, const RunSummary& s) const {
    std::string row;
    for (double v : point(i)) row += formatValue(v) + ",";
    const RateInterval w = s.winRate();
    // Zero matches give a share of 0 instead of a division by zero.
    const double chance = s.matches() > 0 ? static_cast<double>(s.secondChancesTaken()) / s.matches() : 0.0;
    row += std::to_string(s.matches()) + "," + std::to_string(s.won()) + "," + fixed(w.rate, 4) + "," +
           fixed(w.low, 4) + "," + fixed(w.high, 4) + "," + fixed(s.meanSurvival(), 3) + "," +
           fixed(s.medianSurvival(), 3) + "," + fixed(chance, 4) + "\n";
    return row;
}

}  // namespace hl
