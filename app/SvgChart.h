#pragma once
// The player's win rate over a sweep as a picture any browser shows: a line with its 95 %
// interval for one key, a heat map for two. Each has axes, value labels, a title and a legend.
// The result is a whole, well-formed SVG document; texts are escaped.
#include <string>
#include <vector>

#include "RunSummary.h"

namespace hl {

class SvgChart {
public:
    // rates[i] belongs to xs[i]; xs ascending.
    static std::string line(const std::string& title, const std::string& xKey, const std::vector<double>& xs,
                            const std::vector<RateInterval>& rates);
    // rates[i * ys.size() + j] belongs to (xs[i], ys[j]), the order of a two-key sweep whose
    // first key is x. Both ascending.
    static std::string heatMap(const std::string& title, const std::string& xKey, const std::vector<double>& xs,
                               const std::string& yKey, const std::vector<double>& ys,
                               const std::vector<RateInterval>& rates);
};

}  // namespace hl
