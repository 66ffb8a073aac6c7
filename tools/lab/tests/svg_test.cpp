// The plot's arithmetic, the document's shape, and what a reader of a grey
// print needs: every curve its own dashes, every decoder its own marker.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "code_tables.h"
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
        {true, {0.5}, 0.01, 1},          {true, {1}, 0.1, 1},            {true, {0.05, 0.5}, 0.01, 1},
        {true, {2e-3, 3e-2}, 1e-3, 0.1}, {true, {0, 1e-4}, 1e-5, 1e-3},  {true, {1e-300}, 1e-301, 1e-299},
        {false, {4}, 3 - 0.06, 5 + 0.06}, {false, {0, 10}, -0.3, 10.3},  // linear: 3 % beyond each end
    };
    for (const Case& c : cases) {
        lab::PlotPanel panel{};
        panel.x_logarithmic = panel.x_is_probability = c.probability;
        for (double x : c.xs) panel.markers.push_back({x, 0.1, 0.05, 0.2, false, lab::MarkerShape::SQUARE, "black", 0});
        lab::AxisRange range = lab::x_axis_range(panel);
        EXPECT_NEAR(range.low, c.low, fabs(c.low) * 1e-9 + 1e-300) << c.xs[0];
        EXPECT_NEAR(range.high, c.high, c.high * 1e-9) << c.xs[0];
    }
}

TEST(Crossover, WhereTheFallingCurveDropsBelowTheOther) {
    // e^-x against e^-x/2 / 2: equal at x = 2 ln 2.
    lab::PlotCurve coded{}, bare{};
    for (int k = 0; k <= 100; ++k) {
        double x = k * 0.05;
        coded.x.push_back(x);
        coded.y.push_back(exp(-x));
        bare.x.push_back(x);
        bare.y.push_back(0.5 * exp(-x / 2));
    }
    EXPECT_NEAR(lab::crossover(coded, bare), 2 * log(2.0), 1e-9);  // log-linear: exact on each segment
    EXPECT_TRUE(isnan(lab::crossover(bare, coded)));                // rises above, never below
}

struct Plot : testing::Test {
    static void SetUpTestSuite() {
        lab::build_code_tables(tables);
        decoders = new lab::DecoderSet(tables);
        lab::enumerate_exact(tables, *decoders, exact);
        bounds = new lab::MaximumLikelihoodBounds(tables);
        for (const lab::Point& point : {lab::awgn_point(2), lab::awgn_point(6), lab::bsc_point(1e-3)}) {
            figures.push_back(lab::point_figures(point, tables, exact, *bounds));
            for (const lab::Row& row : lab::figure_rows(figures.back())) rows.push_back(row);
        }
        // Measured rows: one with errors, one with none (an upper limit).
        lab::PointResult seen{}, unseen{};
        seen.counts.frames = 10000;
        lab::DecoderCounts& program = seen.counts.decoder[lab::PROGRAM];
        program.frames_by_outcome[lab::outcome_index(0, false, false)] = 9800;
        program.frames_by_outcome[lab::outcome_index(0, true, true)] = 10;
        program.frames_by_outcome[lab::outcome_index(1, true, true)] = 100;
        program.frames_by_outcome[lab::outcome_index(2, true, false)] = 70;
        program.frames_by_outcome[lab::outcome_index(3, true, false)] = 20;
        unseen.counts.frames = 10000;
        unseen.counts.decoder[lab::MAXIMUM_LIKELIHOOD].frames_by_outcome[0] = 10000;
        rows.push_back(lab::measured_row(figures[0], lab::PROGRAM, lab::Method::MONTE_CARLO, seen, 0.001));
        rows.push_back(lab::measured_row(figures[1], lab::MAXIMUM_LIKELIHOOD, lab::Method::MONTE_CARLO, unseen, 0.001));
        panels = lab::error_rate_panels(rows, exact, *bounds, 0.99, lab::binary_input_shannon_limit_db(0.5));
    }
    static lab::CodeTables tables;
    static lab::DecoderSet* decoders;
    static lab::ExactTables exact;
    static lab::MaximumLikelihoodBounds* bounds;
    static std::vector<lab::PointFigures> figures;
    static std::vector<lab::Row> rows;
    static std::vector<lab::PlotPanel> panels;
};
lab::CodeTables Plot::tables;
lab::DecoderSet* Plot::decoders;
lab::ExactTables Plot::exact;
lab::MaximumLikelihoodBounds* Plot::bounds;
std::vector<lab::PointFigures> Plot::figures;
std::vector<lab::Row> Plot::rows;
std::vector<lab::PlotPanel> Plot::panels;

TEST_F(Plot, PanelsOfWordAndBitForEachChannelWithReadersNames) {
    ASSERT_EQ(panels.size(), 4u);  // AWGN word, bit; BSC word, bit
    std::string svg = lab::svg_document(panels);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(occurrences(svg, "<svg"), 1u);
    EXPECT_EQ(occurrences(svg, "</svg>"), 1u);
    EXPECT_EQ(occurrences(svg, "<text"), occurrences(svg, "</text>"));
    EXPECT_EQ(occurrences(svg, "The (16,8,5) code"), 4u);
    EXPECT_EQ(occurrences(svg, "BPSK over AWGN"), 2u);
    EXPECT_EQ(occurrences(svg, "binary symmetric channel"), 2u);
    // The exact curves of the hard decoders in every panel's legend (the
    // program's also among the measured over AWGN), the bounds and the
    // limit over AWGN alone.
    EXPECT_EQ(occurrences(svg, "syndrome decoder, t = 2, detects the rest"), 4u + 2);
    for (const char* name : {"nearest codeword: exact", "uncoded: exact"}) EXPECT_EQ(occurrences(svg, name), 4u) << name;
    EXPECT_EQ(occurrences(svg, "union bound"), 2u);
    EXPECT_EQ(occurrences(svg, "de Caen"), 2u);
    EXPECT_EQ(occurrences(svg, "sphere-packing bound (Shannon 1959)"), 1u);  // word only
    EXPECT_EQ(occurrences(svg, "Shannon limit, binary input, R = 1/2: 0.19 dB"), 2u);
    // The measured decoders, the joint confidence, the upper limit.
    EXPECT_EQ(occurrences(svg, "holding together with 99 %"), 2u);
    EXPECT_EQ(occurrences(svg, "maximum likelihood, soft</text>"), 2u);
    EXPECT_EQ(occurrences(svg, "no error seen: upper limit"), 2u);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    // The coding-gain crossovers over AWGN: the hard decoders' near 4.5 dB
    // (their bit error rates meet the bare bits' there), and where the
    // union bound on maximum likelihood meets them, an upper limit.
    ASSERT_EQ(panels[1].crossovers.size(), 3u);
    for (const lab::Crossover& crossing : panels[1].crossovers) {
        const lab::Point point = lab::awgn_point(crossing.x);
        EXPECT_NEAR(crossing.y, point.uncoded_flip, 1e-12);
    }
    EXPECT_EQ(panels[1].crossovers[2].label.rfind("ML at most ", 0), 0u);
    EXPECT_TRUE(panels[0].crossovers.empty());
}

// In grey print only dashes and shapes tell lines and markers apart.
TEST_F(Plot, EveryLineItsOwnDashesEveryDecoderItsOwnShape) {
    for (const lab::PlotPanel& panel : panels) {
        std::set<std::string> dashes;
        for (const lab::PlotCurve& curve : panel.curves)
            EXPECT_TRUE(dashes.insert(curve.dashes).second) << panel.title << ": " << curve.label;
        for (const lab::VerticalLine& line : panel.verticals)
            EXPECT_TRUE(dashes.insert(line.dashes).second) << panel.title << ": " << line.label;
        std::set<lab::MarkerShape> shapes;
        for (const lab::PlotLegendMarker& marker : panel.legend_markers)
            EXPECT_TRUE(shapes.insert(marker.shape).second) << panel.title << ": " << marker.label;
    }
    // Every decoder measured has a shape of its own, whatever is measured.
    std::set<lab::MarkerShape> all;
    std::vector<lab::Row> every = rows;
    lab::PointResult result{};
    result.counts.frames = 100;
    for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
        result.counts.decoder[d].frames_by_outcome[0] = 100;
        every.push_back(lab::measured_row(figures[0], d, lab::Method::MONTE_CARLO, result, 0.01));
    }
    const std::vector<lab::PlotPanel> every_panel = lab::error_rate_panels(every, exact, *bounds, 0.99, 0.187);
    for (const lab::PlotLegendMarker& marker : every_panel[0].legend_markers) all.insert(marker.shape);
    EXPECT_EQ(all.size(), lab::DECODER_COUNT);
}

}  // namespace
