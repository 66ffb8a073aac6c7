// The plot's arithmetic and the document's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "CODE/code.h"
#include "svg_plot.h"

namespace {

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(AxisPosition, LinearAndLogarithmic) {
    struct Case {
        double value, low, high;
        bool logarithmic;
        double from, to, expected;
    };
    const Case cases[] = {
        {0, 0, 10, false, 80, 580, 80},    {10, 0, 10, false, 80, 580, 580}, {2.5, 0, 10, false, 80, 580, 205},
        {1e-6, 1e-6, 1, true, 400, 40, 400}, {1, 1e-6, 1, true, 400, 40, 40}, {1e-3, 1e-6, 1, true, 400, 40, 220},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lab::axis_position(c.value, c.low, c.high, c.logarithmic, c.from, c.to), c.expected, 1e-9)
            << c.value;
}

TEST(XAxisRange, WholeDecadesAndNeverAProbabilityBeyondOne) {
    struct Case {
        bool probability;
        std::vector<double> xs;
        double low, high;
    };
    const Case cases[] = {
        {true, {0.5}, 0.01, 1},          {true, {1}, 0.1, 1},           {true, {0.05, 0.5}, 0.01, 1},
        {true, {2e-3, 3e-2}, 1e-3, 0.1}, {true, {0, 1e-4}, 1e-5, 1e-3}, {true, {1e-300}, 1e-301, 1e-299},
        {false, {4}, 3, 5},              {false, {0, 10}, 0, 10},
    };
    for (const Case& c : cases) {
        lab::PlotPanel panel{"", "", c.probability, c.probability, {}, {}, {}};
        for (double x : c.xs) panel.markers.push_back({x, 0.1, 0.05, 0.2, false, true, "black", 0});
        lab::AxisRange range = lab::x_axis_range(panel);
        EXPECT_NEAR(range.low, c.low, c.low * 1e-9 + 1e-300) << c.xs[0];
        EXPECT_NEAR(range.high, c.high, c.high * 1e-9) << c.xs[0];
    }
}

TEST(SvgDocument, PanelsCurvesPointsAndUpperLimits) {
    static lab::CodeTables tables;
    static lab::ExactTables exact;
    lab::build_code_tables(tables);
    lab::enumerate_exact(tables, [](uint16_t word) { return DECODEBYTE(word); }, exact);
    std::vector<lab::Row> rows;
    for (const lab::Point& point : {lab::awgn_point(2), lab::awgn_point(6), lab::bsc_point(1e-3)})
        for (const lab::Row& row : lab::exact_rows(point, tables, exact)) rows.push_back(row);
    // Measured rows: one with errors, one with none (an upper limit).
    lab::PointResult seen{}, unseen{};
    seen.counts.frames = 10000;
    seen.counts.program.word_errors = 200;
    const uint64_t by_wrong_bits[] = {9810, 100, 70, 20};  // 190 wrong bytes, 300 wrong bits
    std::copy(std::begin(by_wrong_bits), std::end(by_wrong_bits), seen.counts.program.frames_by_wrong_bits);
    unseen.counts.frames = 10000;
    unseen.counts.program.frames_by_wrong_bits[0] = 10000;
    rows.push_back(lab::measured_row(rows[0], seen, 0.001));
    rows.push_back(lab::measured_row(rows[3], unseen, 0.001));

    std::string svg = lab::svg_document(lab::error_rate_panels(rows, exact));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(occurrences(svg, "<svg"), 1u);
    EXPECT_EQ(occurrences(svg, "</svg>"), 1u);
    EXPECT_EQ(occurrences(svg, "<text"), occurrences(svg, "</text>"));
    EXPECT_EQ(occurrences(svg, "BPSK over AWGN"), 1u);
    EXPECT_EQ(occurrences(svg, "Binary symmetric channel"), 1u);
    // Six exact curves a panel, each in the legend.
    EXPECT_EQ(occurrences(svg, "program decoder, bit"), 2u);
    EXPECT_EQ(occurrences(svg, "uncoded, word"), 2u);
    EXPECT_EQ(occurrences(svg, "stroke-dasharray"), 2u * 3 * 2);  // word curves and their legend lines
    EXPECT_EQ(occurrences(svg, "Eb/N0 (dB)"), 1u);
    // One measured row with errors: a circle and a square; the row without
    // any: two upper-limit arrows, beside the two legend entries' shapes.
    EXPECT_EQ(occurrences(svg, "<circle"), 1u + 2);
    EXPECT_EQ(occurrences(svg, "<rect x="), 2u + 2 + 1);  // the panels' frames, legend squares, the square
    EXPECT_EQ(occurrences(svg, " Z\""), 2u + 2);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

}  // namespace
