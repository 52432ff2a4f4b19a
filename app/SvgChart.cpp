/*
 * Builds two kinds of standalone SVG picture as strings: a line chart of a win rate with its
 * interval band, and a heat map of win rates over two keys. Both start from the same opening
 * markup, append elements in painting order, so later ones cover earlier ones, and close the svg
 * element last. Numbers go through one formatter and caller-supplied words through one escaper,
 * and the layout constants fix the same plot rectangle for both. No state outlives a call, and
 * nothing is written to disk here.
 */
#include "SvgChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Sweep.h"

namespace hl {

namespace {

// SVG user units, with y growing downwards. The margins leave a plot of 490 by 372, spanning x 80
// to 570 and y 56 to 428; the wide right margin holds the legend.
constexpr double kWidth = 760, kHeight = 500;
constexpr double kLeft = 80, kRight = 190, kTop = 56, kBottom = 72;
constexpr double kPlotW = kWidth - kLeft - kRight, kPlotH = kHeight - kTop - kBottom;

// One decimal, always with a point, because to_chars ignores the locale; a decimal comma would
// break SVG attributes. Rounding first sends halves away from zero, so 0.25 gives "0.3". A value
// too long for the buffer becomes "0".
std::string num(double v) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::round(v * 10.0) / 10.0, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// Makes a string fit for both element text and quoted attributes. It works byte by byte; the
// unsigned cast keeps UTF-8 bytes from 0x80 up, which would compare as negative where char is
// signed and be dropped.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        }
    }
    return out;
}

// Escapes `s` itself, so callers pass it raw; escaping beforehand would show "&amp;amp;" for an
// ampersand. `extra` goes in unescaped as ready attribute markup and must begin with a space.
std::string text(double x, double y, const std::string& s, const char* anchor = "middle", int size = 13,
                 const char* extra = "") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\" font-size=\"" +
           std::to_string(size) + "\"" + extra + ">" + escape(s) + "</text>\n";
}

// Takes a share from 0 to 1: 0.5678 becomes "56.8 %".
std::string percent(double share) { return num(100.0 * share) + " %"; }

// Leaves the svg element open, so each chart must append the closing tag. The white rectangle
// comes first to lie behind everything else.
std::string begin(const std::string& title) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           num(kWidth) + "\" height=\"" + num(kHeight) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
           "\" font-family=\"sans-serif\">\n<title>" + escape(title) +
           "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" +
           text(kLeft + kPlotW / 2, 30, title, "middle", 17, " font-weight=\"bold\"");
}

// Every value's label when they fit, else every k-th, so that labels never overlap.
std::size_t labelEvery(std::size_t count, double room, double perLabel) {
    // At least one label counts as fitting, which keeps the division below from dividing by zero.
    // With 490 units of room and 48 per label, 10 fit, so 25 values give a step of ceil(2.5) = 3.
    const double fit = std::max(1.0, std::floor(room / perLabel));
    // An empty list would give a step of 0, which could never advance a loop; the minimum is 1.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<double>(count) / fit)));
}

// Red for a lost cause, yellow at even odds, green for a sure win.
std::string color(double share) {
    // Two linear blends meet at 0.5. A share of 0.25 lies halfway from red to yellow: u = 0.5
    // gives 235, 136, 89, or "#eb8859".
    const double t = std::clamp(share, 0.0, 1.0);
    const double lo[3] = {215, 48, 39}, mid[3] = {254, 224, 139}, hi[3] = {26, 152, 80};
    const double* a = t < 0.5 ? lo : mid;
    const double* b = t < 0.5 ? mid : hi;
    const double u = t < 0.5 ? t / 0.5 : (t - 0.5) / 0.5;
    // Exactly "#rrggbb" and its terminator; the clamp above keeps each channel within two hex
    // digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(a[0] + (b[0] - a[0]) * u)),
                  static_cast<int>(std::lround(a[1] + (b[1] - a[1]) * u)),
                  static_cast<int>(std::lround(a[2] + (b[2] - a[2]) * u)));
    return buf;
}

}  // namespace

// `xs` must ascend, since its first and last values become the ends of the axis, and `rates` needs
// an entry for each x at the same index. With no values the axes and legend are still drawn.
std::string SvgChart::line(const std::string& title, const std::string& xKey, const std::vector<double>& xs,
                           const std::vector<RateInterval>& rates) {
    std::string svg = begin(title);
    const double x0 = xs.empty() ? 0.0 : xs.front();
    const double x1 = xs.empty() ? 1.0 : xs.back();
    // Points are spaced by value, not by index. A single value has no span to divide by, so it
    // sits at the plot's centre, x = 325.
    auto px = [&](double v) { return x1 > x0 ? kLeft + (v - x0) / (x1 - x0) * kPlotW : kLeft + kPlotW / 2; };
    // Flips the axis: a share of 1 lands at y 56, the top, and 0 at 428.
    auto py = [&](double share) { return kTop + (1.0 - share) * kPlotH; };

    // The win-rate axis: gridlines every 20 %.
    for (int p = 0; p <= 100; p += 20) {
        const double y = py(p / 100.0);
        svg += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(y) + "\" x2=\"" + num(kLeft + kPlotW) + "\" y2=\"" +
               num(y) + "\" stroke=\"#dddddd\"/>\n";
        svg += text(kLeft - 8, y + 4, std::to_string(p) + " %", "end", 12);
    }
    const std::size_t every = labelEvery(xs.size(), kPlotW, 48);
    for (std::size_t i = 0; i < xs.size(); i += every) {
        const double x = px(xs[i]);
        svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(kTop + kPlotH) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(kTop + kPlotH + 5) + "\" stroke=\"black\"/>\n";
        svg += text(x, kTop + kPlotH + 20, Sweep::formatValue(xs[i]), "middle", 12);
    }
    svg += "<path d=\"M" + num(kLeft) + " " + num(kTop) + " V" + num(kTop + kPlotH) + " H" + num(kLeft + kPlotW) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += text(kLeft + kPlotW / 2, kHeight - 22, xKey, "middle", 14);
    svg += text(22, kTop + kPlotH / 2, "player win rate", "middle", 14,
                (" transform=\"rotate(-90 22 " + num(kTop + kPlotH / 2) + ")\"").c_str());

    if (!xs.empty()) {
        // The outline runs along the upper bounds left to right and back along the lower bounds
        // right to left; going the same way twice would make the polygon cross itself.
        std::string band = "<polygon fill=\"#4c78a8\" fill-opacity=\"0.2\" stroke=\"none\" points=\"";
        for (std::size_t i = 0; i < xs.size(); ++i) band += num(px(xs[i])) + "," + num(py(rates[i].high)) + " ";
        for (std::size_t i = xs.size(); i-- > 0;) band += num(px(xs[i])) + "," + num(py(rates[i].low)) + " ";
        // Turns the trailing space into the closing quote of the attribute. This relies on at
        // least one point having been added, which the emptiness check ensures.
        band.back() = '"';
        svg += band + "/>\n";
        std::string path = "<polyline fill=\"none\" stroke=\"#4c78a8\" stroke-width=\"2\" points=\"";
        for (std::size_t i = 0; i < xs.size(); ++i) path += num(px(xs[i])) + "," + num(py(rates[i].rate)) + " ";
        path.back() = '"';
        svg += path + "/>\n";
        // Drawn last so the markers sit on the line; the nested title serves as a tooltip with the
        // exact figures.
        for (std::size_t i = 0; i < xs.size(); ++i)
            svg += "<circle cx=\"" + num(px(xs[i])) + "\" cy=\"" + num(py(rates[i].rate)) +
                   "\" r=\"3.5\" fill=\"#4c78a8\"><title>" + escape(xKey + " " + Sweep::formatValue(xs[i]) + ": " +
                                                                     percent(rates[i].rate)) +
                   "</title></circle>\n";
    }

    // Legend, right of the plot.
    const double lx = kLeft + kPlotW + 24, ly = kTop + 10;
    svg += "<line x1=\"" + num(lx) + "\" y1=\"" + num(ly) + "\" x2=\"" + num(lx + 28) + "\" y2=\"" + num(ly) +
           "\" stroke=\"#4c78a8\" stroke-width=\"2\"/>\n";
    svg += text(lx + 36, ly + 4, "win rate", "start", 12);
    svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(ly + 16) + "\" width=\"28\" height=\"12\" fill=\"#4c78a8\" "
           "fill-opacity=\"0.2\"/>\n";
    svg += text(lx + 36, ly + 26, "95 % interval", "start", 12);
    svg += "</svg>\n";
    return svg;
}

// Cells are equal in size and placed by index, so unevenly spaced values still get even columns
// and rows. `rates` must hold xs.size() times ys.size() entries.
std::string SvgChart::heatMap(const std::string& title, const std::string& xKey, const std::vector<double>& xs,
                              const std::string& yKey, const std::vector<double>& ys,
                              const std::vector<RateInterval>& rates) {
    std::string svg = begin(title);
    const double cw = xs.empty() ? kPlotW : kPlotW / static_cast<double>(xs.size());
    const double ch = ys.empty() ? kPlotH : kPlotH / static_cast<double>(ys.size());
    // Figures are printed only where they fit: 12 columns are 40.8 wide and pass, 13 are 37.7 and
    // do not. The tooltips remain either way.
    const bool cellText = cw >= 40 && ch >= 16;
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (std::size_t j = 0; j < ys.size(); ++j) {
            // The y index varies fastest: with three ys, i = 2 and j = 1 read entry 7. Swapping
            // the order would transpose the map.
            const RateInterval& r = rates[i * ys.size() + j];
            const double x = kLeft + static_cast<double>(i) * cw;
            const double y = kTop + kPlotH - static_cast<double>(j + 1) * ch;  // the first y at the bottom
            svg += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(cw) + "\" height=\"" + num(ch) +
                   "\" fill=\"" + color(r.rate) + "\"><title>" +
                   escape(xKey + " " + Sweep::formatValue(xs[i]) + ", " + yKey + " " + Sweep::formatValue(ys[j]) +
                          ": " + percent(r.rate) + " (95 % interval " + percent(r.low) + " to " + percent(r.high) +
                          ")") +
                   "</title></rect>\n";
            if (cellText) svg += text(x + cw / 2, y + ch / 2 + 4, num(100.0 * r.rate), "middle", 11);
        }
    // Comes after the cells, which would otherwise cover the inner half of the frame.
    svg += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(kTop) + "\" width=\"" + num(kPlotW) + "\" height=\"" +
           num(kPlotH) + "\" fill=\"none\" stroke=\"black\"/>\n";
    const std::size_t everyX = labelEvery(xs.size(), kPlotW, 48);
    for (std::size_t i = 0; i < xs.size(); i += everyX)
        svg += text(kLeft + (static_cast<double>(i) + 0.5) * cw, kTop + kPlotH + 20, Sweep::formatValue(xs[i]),
                    "middle", 12);
    const std::size_t everyY = labelEvery(ys.size(), kPlotH, 18);
    // The half step centres each label on its row, counted up from the bottom like the cells; the
    // extra 4 lowers the baseline so the digits look centred.
    for (std::size_t j = 0; j < ys.size(); j += everyY)
        svg += text(kLeft - 8, kTop + kPlotH - (static_cast<double>(j) + 0.5) * ch + 4, Sweep::formatValue(ys[j]),
                    "end", 12);
    svg += text(kLeft + kPlotW / 2, kHeight - 22, xKey, "middle", 14);
    svg += text(22, kTop + kPlotH / 2, yKey, "middle", 14,
                (" transform=\"rotate(-90 22 " + num(kTop + kPlotH / 2) + ")\"").c_str());

    // Legend: the colour scale from 0 % at the bottom to 100 % at the top.
    const double lx = kLeft + kPlotW + 30, lh = kPlotH * 0.7;
    // Three stops suffice because color() is itself linear on each side of 0.5, so the scale
    // matches the cells. The gradient vector runs from y 1 to y 0, putting 0 % at the bottom.
    svg += "<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">"
           "<stop offset=\"0\" stop-color=\"" + color(0.0) + "\"/><stop offset=\"0.5\" stop-color=\"" + color(0.5) +
           "\"/><stop offset=\"1\" stop-color=\"" + color(1.0) + "\"/></linearGradient></defs>\n";
    svg += text(lx, kTop - 8, "player win rate", "start", 12);
    svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(kTop) + "\" width=\"20\" height=\"" + num(lh) +
           "\" fill=\"url(#scale)\" stroke=\"black\"/>\n";
    for (int p = 0; p <= 100; p += 25)
        svg += text(lx + 28, kTop + lh * (1.0 - p / 100.0) + 4, std::to_string(p) + " %", "start", 12);
    svg += "</svg>\n";
    return svg;
}

}  // namespace hl
