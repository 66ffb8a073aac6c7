// The plot's arithmetic, the document's shape, and what a reader of a grey
// print needs: every curve its own dashes, every decoder its own marker.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "code_tables.h"
#include "svg_plot.h"
#include "tables_fixture.h"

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
        for (double x : c.xs) panel.markers.push_back({x, 0.1, 0.05, 0.2, false, lab::MarkerShape::SQUARE, "black"});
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
        code = new lab::MeasuredCode(program_code());
        tables = code->tables;
        decoders = new lab::DecoderSet(*code);
        lab::enumerate_exact(*code, *decoders, exact);
        bounds = new lab::LinearCodeBounds(code->linear);
        for (const lab::Point& point : {lab::awgn_point(2), lab::awgn_point(6), lab::bsc_point(1e-3), lab::bsc_point(2e-2)}) {
            figures.push_back(lab::point_figures(point, *code, exact, *bounds));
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
        // Over the BSC three decoders at one p, every one with errors.
        lab::PointResult each{};
        each.counts.frames = 10000;
        for (unsigned d : {lab::PROGRAM, lab::COMPLETE, lab::UNCODED}) {
            each.counts.decoder[d].frames_by_outcome[lab::outcome_index(0, false, false)] = 9900;
            each.counts.decoder[d].frames_by_outcome[lab::outcome_index(2, true, false)] = 100;
        }
        for (unsigned d : {lab::PROGRAM, lab::COMPLETE, lab::UNCODED})
            rows.push_back(lab::measured_row(figures[2], d, lab::Method::MONTE_CARLO, each, 0.001));
        panels = lab::error_rate_panels(*code, rows, exact, *bounds, 0.99, lab::shannon_limits(0.5));
    }
    static lab::MeasuredCode* code;
    static lab::CodeTables tables;
    static lab::DecoderSet* decoders;
    static lab::ExactTables exact;
    static lab::LinearCodeBounds* bounds;
    static std::vector<lab::PointFigures> figures;
    static std::vector<lab::Row> rows;
    static std::vector<lab::PlotPanel> panels;
};
lab::MeasuredCode* Plot::code;
lab::CodeTables Plot::tables;
lab::DecoderSet* Plot::decoders;
lab::ExactTables Plot::exact;
lab::LinearCodeBounds* Plot::bounds;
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
    // limit over AWGN alone; the program measured in every panel.
    EXPECT_EQ(occurrences(svg, "syndrome decoder, t = 2, detects the rest"), 4u + 4);
    for (const char* name : {"nearest codeword: exact", "uncoded: exact"}) EXPECT_EQ(occurrences(svg, name), 4u) << name;
    EXPECT_EQ(occurrences(svg, "union bound"), 2u);
    EXPECT_EQ(occurrences(svg, "de Caen"), 2u);
    EXPECT_EQ(occurrences(svg, "sphere-packing bound (Shannon 1959)"), 1u);  // word only
    EXPECT_EQ(occurrences(svg, "Shannon limit, binary input, R = 1/2: 0.19 dB"), 2u);
    // The measured decoders, the joint confidence, the upper limit.
    EXPECT_EQ(occurrences(svg, "holding together with 99 %"), 4u);
    EXPECT_EQ(occurrences(svg, "maximum likelihood, soft</text>"), 2u);
    EXPECT_EQ(occurrences(svg, "no error seen: upper limit"), 2u);  // over AWGN alone, where ML saw none
    // The limits: soft and hard decisions over AWGN, p over the BSC.
    EXPECT_EQ(occurrences(svg, "Shannon limit, hard decisions, R = 1/2: 1.77 dB"), 2u);
    EXPECT_EQ(occurrences(svg, "Shannon limit, R = 1/2: p = 0.110"), 2u);
    // Over AWGN the axis from 2 to 6 dB leaves both limits out; over the
    // BSC the axis reaches p = 0.110, within a decade of the points.
    EXPECT_EQ(occurrences(svg, "axis)</text>"), 4u);
    EXPECT_EQ(lab::x_axis_range(panels[2]).high, 1.0);
    // E_b/N_0 with its subscripts, on both AWGN panels.
    EXPECT_EQ(occurrences(svg, ">E<tspan dy=\"4\" font-size=\"10\">b</tspan><tspan dy=\"-4\">/N</tspan><tspan dy=\"4\" "
                               "font-size=\"10\">0</tspan><tspan dy=\"-4\"> (dB)</tspan></text>"),
              2u);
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
    const std::vector<lab::PlotPanel> every_panel = lab::error_rate_panels(*code, every, exact, *bounds, 0.99, lab::shannon_limits(0.5));
    for (const lab::PlotLegendMarker& marker : every_panel[0].legend_markers) all.insert(marker.shape);
    EXPECT_EQ(all.size(), lab::DECODER_COUNT);
}

// What the document draws, read back from its text.
struct Drawn {
    struct Mark {
        std::string classes;
        double x, y;
    };
    struct Label {
        double x, y;
        bool at_end;
        std::string text;
    };
    std::vector<Mark> marks, legend_marks;
    std::vector<Label> labels;
};
std::vector<Drawn> drawn_panels(const std::string& svg) {
    std::vector<Drawn> panels;
    const std::regex mark("<g class=\"(mark|legend-mark) ([a-z -]+)\" transform=\"translate\\(([-0-9.]+),([-0-9.]+)\\)\">");
    const std::regex label("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" font-size=\"11\" text-anchor=\"(start|end)\" "
                           "class=\"crossover-label\">([^<]*)</text>");
    size_t at = svg.find("<g class=\"panel\">");
    while (at != std::string::npos) {
        const size_t next = svg.find("<g class=\"panel\">", at + 1);
        const std::string panel = svg.substr(at, next == std::string::npos ? std::string::npos : next - at);
        Drawn drawn;
        for (std::sregex_iterator m(panel.begin(), panel.end(), mark), end; m != end; ++m)
            ((*m)[1] == "mark" ? drawn.marks : drawn.legend_marks)
                .push_back({(*m)[2], std::stod((*m)[3]), std::stod((*m)[4])});
        for (std::sregex_iterator m(panel.begin(), panel.end(), label), end; m != end; ++m)
            drawn.labels.push_back({std::stod((*m)[1]), std::stod((*m)[2]), (*m)[3] == "end", (*m)[4]});
        panels.push_back(drawn);
        at = next;
    }
    return panels;
}

// Each marker at its point's own abscissa, whichever decoder it is: over
// the BSC the program's, the complete decoder's and the bare bits' at
// p = 10^-3, over AWGN the program's at 2 dB and the upper limit at 6 dB.
TEST_F(Plot, MarkersAtTheirPointsAbscissa) {
    const std::vector<Drawn> drawn = drawn_panels(lab::svg_document(panels));
    ASSERT_EQ(drawn.size(), panels.size());
    for (size_t k = 0; k < panels.size(); ++k) {
        const lab::PlotPanel& panel = panels[k];
        const lab::AxisRange range = lab::x_axis_range(panel);
        const lab::PlotArea area = lab::plot_area(k);
        std::set<std::string> expected_x, seen_x;
        for (const lab::PlotMarker& marker : panel.markers) {
            char text[32];
            snprintf(text, sizeof text, "%.2f",
                     lab::axis_position(marker.x, range.low, range.high, panel.x_logarithmic, area.left, area.right));
            expected_x.insert(text);
        }
        for (const Drawn::Mark& mark : drawn[k].marks) {
            char text[32];
            snprintf(text, sizeof text, "%.2f", mark.x);
            seen_x.insert(text);
            EXPECT_TRUE(expected_x.count(text)) << panel.title << ": " << mark.classes << " at x = " << text;
        }
        EXPECT_EQ(drawn[k].marks.size(), panel.markers.size()) << panel.title;
        EXPECT_EQ(seen_x, expected_x) << panel.title;
    }
    EXPECT_EQ(drawn[2].marks.size(), 3u);  // BSC word: three decoders at one p, one abscissa
    std::set<double> bsc_x;
    for (const Drawn::Mark& mark : drawn[2].marks) bsc_x.insert(mark.x);
    EXPECT_EQ(bsc_x.size(), 1u);
}

// Every legend sample names a kind of mark the panel draws: no upper limit
// listed where none is drawn, no decoder where it has no marker.
TEST_F(Plot, NoLegendEntryWithoutItsMark) {
    const std::vector<Drawn> drawn = drawn_panels(lab::svg_document(panels));
    ASSERT_EQ(drawn.size(), 4u);
    for (size_t k = 0; k < drawn.size(); ++k) {
        std::set<std::string> kinds;
        for (const Drawn::Mark& mark : drawn[k].marks) {
            std::string classes = mark.classes;
            for (size_t space; (space = classes.find(' ')) != std::string::npos; classes = classes.substr(space + 1))
                kinds.insert(classes.substr(0, space));
            kinds.insert(classes);
        }
        for (const Drawn::Mark& entry : drawn[k].legend_marks)
            EXPECT_TRUE(kinds.count(entry.classes)) << panels[k].title << ": " << entry.classes;
        EXPECT_FALSE(drawn[k].legend_marks.empty()) << panels[k].title;
    }
    const std::string svg = lab::svg_document(panels);
    EXPECT_EQ(occurrences(svg, "legend-mark upper-limit"), 2u);  // the AWGN panels
}

// The crossovers' labels over a crowded plot: a marker on every curve at
// every half dB from 0 to 12. Each
// label lies inside the axes and covers no marker and no other label.
TEST_F(Plot, CrossoverLabelsInsideTheAxesAndOffTheMarkers) {
    std::vector<lab::Row> crowded;
    for (int db = 0; db <= 12; ++db) {
        const lab::PointFigures point = lab::point_figures(lab::awgn_point(db), *code, exact, *bounds);
        for (const lab::Row& row : lab::figure_rows(point)) crowded.push_back(row);
    }
    std::vector<lab::PlotPanel> crowded_panels = lab::error_rate_panels(*code, crowded, exact, *bounds, 0.99, lab::shannon_limits(0.5));
    ASSERT_EQ(crowded_panels.size(), 2u);
    lab::PlotPanel& bit_panel = crowded_panels[1];
    ASSERT_EQ(bit_panel.crossovers.size(), 3u);
    for (const lab::PlotCurve& curve : bit_panel.curves)
        for (size_t k = 0; k < curve.x.size(); k += 10)  // every half dB: 240 samples over 12 dB
            bit_panel.markers.push_back({curve.x[k], curve.y[k], curve.y[k] / 2, curve.y[k] * 2, false,
                                         lab::MarkerShape::SQUARE, curve.colour});
    const std::vector<Drawn> drawn = drawn_panels(lab::svg_document(crowded_panels));
    ASSERT_EQ(drawn[1].labels.size(), 3u);
    const lab::PlotArea area = lab::plot_area(1);
    struct Box {
        double left, top, right, bottom;
    };
    auto overlap = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    std::vector<Box> labels;
    for (const Drawn::Label& label : drawn[1].labels) {
        const double width = 0.6 * 11 * static_cast<double>(label.text.size());
        const Box box{label.at_end ? label.x - width : label.x, label.y - 8, label.at_end ? label.x : label.x + width,
                      label.y + 2};
        EXPECT_GE(box.left, area.left) << label.text;
        EXPECT_LE(box.right, area.right) << label.text;
        EXPECT_GE(box.top, area.top) << label.text;
        EXPECT_LE(box.bottom, area.bottom) << label.text;
        for (const Drawn::Mark& mark : drawn[1].marks)
            EXPECT_FALSE(overlap(box, {mark.x - 5, mark.y - 5, mark.x + 5, mark.y + 5}))
                << label.text << " covers the marker at " << mark.x << "," << mark.y;
        for (const Box& other : labels) EXPECT_FALSE(overlap(box, other)) << label.text;
        labels.push_back(box);
    }
}

}  // namespace
