#pragma once
// A parameter sweep: `KEY=FROM:TO[:STEP],...` over tunables the caller names, the grid of every
// combination (the first key varies slowest), and its CSV, one row per grid point.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

class RunSummary;

// A tunable a sweep may vary, with the values it accepts.
struct SweepKey {
    std::string name;
    double min = 0.0;
    double max = 0.0;
    bool whole = true;  // only whole numbers
};

class Sweep {
public:
    struct Axis {
        std::string key;
        std::vector<double> values;  // FROM, FROM + STEP, ... up to TO, in order
    };

    static constexpr std::size_t kMaxPoints = 10000;

    // Parses the grid text against `known`; on a bad one returns nothing and says why in `error`.
    // Each key at most once; STEP defaults to 1 and must be positive; FROM <= TO; every value
    // within the key's range (and whole where the key wants it); at most kMaxPoints points.
    static std::optional<Sweep> parse(std::string_view grid, const std::vector<SweepKey>& known, std::string& error);

    const std::vector<Axis>& axes() const { return axes_; }
    std::size_t pointCount() const;
    // The values of point i, one per axis, in axis order.
    std::vector<double> point(std::size_t i) const;

    // "first-kill,others-kill,matches,won,win_rate,win_rate_low,win_rate_high,..." and newline.
    std::string csvHeader() const;
    // The row of point i with its summary, ending in a newline.
    std::string csvRow(std::size_t i, const RunSummary& summary) const;

    // A value as the CSV and the chart write it: whole numbers without a point.
    static std::string formatValue(double v);

private:
    std::vector<Axis> axes_;
};

}  // namespace hl
