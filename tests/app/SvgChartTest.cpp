// The sweep chart is an SVG document any browser opens: parsed back with a real XML parser, it
// is well formed, escapes what it is given, and carries its axes, labels and legend.
#include <expat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SvgChart.h"

namespace hl {
namespace {

// What the parser saw: elements by name, and all text.
struct Parsed {
    bool wellFormed = false;
    std::string error;
    std::vector<std::string> elements;
    std::string text;
    // Matches the exact element name at any depth; each comparison adds 0 or 1 to the total.
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& e : elements) n += e == name;
        return n;
    }
};

// Expat takes plain C function pointers, so the handlers are lambdas that capture nothing and
// reach p through the user data pointer, which must be set to p before parsing starts.
Parsed parse(const std::string& svg) {
    Parsed p;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &p);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char**) {
        static_cast<Parsed*>(data)->elements.emplace_back(name);
    });
    // Expat may hand over one run of text in several pieces, and s has no terminating zero, so
    // each piece is appended by its length. Nothing is put between the texts of neighbouring
    // elements.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        static_cast<Parsed*>(data)->text.append(s, static_cast<std::size_t>(len));
    });
    // The final 1 says this is the whole document, so an element left open at the end counts as an
    // error instead of waiting for more input.
    p.wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    // The error code lives in the parser, so it has to be read before the parser is freed.
    if (!p.wellFormed) p.error = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return p;
}

// Gives n triples whose first number lies between the other two: for n = 4 the last is 0.75 with
// 0.6 and 0.8. As i / n stays below 1, the upper number stays below 1 too.
std::vector<RateInterval> rates(std::size_t n) {
    std::vector<RateInterval> r;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = static_cast<double>(i) / static_cast<double>(n);
        r.push_back({v, v * 0.8, v * 0.8 + 0.2});
    }
    return r;
}

TEST(SvgChart, OneKeyIsAWellFormedLineWithAxesLabelsAndLegend) {
    const std::string svg = SvgChart::line("Win rate <by> first-kill & co", "first-kill", {5, 10, 15, 20}, rates(4));
    const Parsed p = parse(svg);
    // Stops the test here on a parse failure, because front() below needs at least one element.
    ASSERT_TRUE(p.wellFormed) << p.error << "\n" << svg;
    EXPECT_EQ(p.elements.front(), "svg");
    EXPECT_EQ(p.count("polyline"), 1);
    EXPECT_EQ(p.count("circle"), 4);
    // Expat decodes entities, so the title must come back with its raw < > and & although the SVG
    // has to escape them. These are substring searches: "5" is also met by "15" or "95 %".
    for (const char* t : {"Win rate <by> first-kill & co", "first-kill", "player win rate", "0 %", "100 %", "5", "20",
                          "win rate", "95 % interval"})
        EXPECT_NE(p.text.find(t), std::string::npos) << t;
}

TEST(SvgChart, TwoKeysAreAWellFormedHeatMapWithAColourScale) {
    const std::vector<double> xs = {5, 10, 15}, ys = {2, 3};
    // Three x values by two y values need six rates, one for each cell.
    const std::string svg = SvgChart::heatMap("Win rate", "first-kill", xs, "others-kill", ys, rates(6));
    const Parsed p = parse(svg);
    ASSERT_TRUE(p.wellFormed) << p.error << "\n" << svg;
    EXPECT_EQ(p.count("linearGradient"), 1);
    // Six cells, the plot's frame, the page and the scale bar.
    EXPECT_EQ(p.count("rect"), 6 + 3);
    for (const char* t : {"first-kill", "others-kill", "player win rate", "0 %", "100 %", "15", "3"})
        EXPECT_NE(p.text.find(t), std::string::npos) << t;
}

TEST(SvgChart, ManyValuesStillMakeAWellFormedChart) {
    std::vector<double> xs;
    for (int i = 0; i < 200; ++i) xs.push_back(i);
    EXPECT_TRUE(parse(SvgChart::line("t", "k", xs, rates(200))).wellFormed);
    // A single value gives an x range of zero width, which must still produce a chart that parses.
    EXPECT_TRUE(parse(SvgChart::line("t", "k", {3}, rates(1))).wellFormed);
    // 200 x values by 2 y values take the 400 rates.
    EXPECT_TRUE(parse(SvgChart::heatMap("t", "a", xs, "b", {1, 2}, rates(400))).wellFormed);
}

}  // namespace
}  // namespace hl
