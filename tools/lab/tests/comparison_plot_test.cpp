// The comparison of codes against what is known without the lab's engine:
// each code's curves in its own colour and dashes, falling, the union
// bound above de Caen's; an exact point of hamming-7-4 at its own rate by
// a brute-force sum over its 128 error patterns and an independent Q; the
// legend naming only what is drawn; the document well-formed XML (Python's
// parser); the coding gains at 1e-5 against a separate computation
// (coding_gains.py) and the asymptotic gains of soft and hard decisions.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comparison_plot.h"

namespace {

const char* const CODE_NAMES[] = {"hamming-7-4", "hamming-8-4", "program", "golay-24-12"};
constexpr size_t CODE_COUNT = sizeof CODE_NAMES / sizeof CODE_NAMES[0];

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

struct Comparison : testing::Test {
    static void SetUpTestSuite() {
        for (const char* name : CODE_NAMES) {
            codes::LinearCode code;
            ASSERT_TRUE(codes::named_code(name, code)) << name;
            tables.emplace_back(new codes::LinearCodeTables(code));
            exact.emplace_back(new lab::LinearExact(lab::enumerate_linear_exact(*tables.back())));
            bounds.emplace_back(new lab::LinearCodeBounds(*tables.back()));
            compared.push_back({name, tables.back().get(), exact.back()->bounded.by_weight.data(), bounds.back().get(), {}});
        }
        // Measured points: golay-24-12's soft ML with errors at 3 dB and
        // none at 6 dB (an upper limit), its Chase-2 and nearest codeword
        // at 3 dB (not compared: the code's own plot has them); the
        // program's syndrome decoder over the BSC. hamming-7-4 and
        // hamming-8-4 have none.
        using lab::ChannelKind;
        using lab::ComparedDecoder;
        compared[3].measured = {
            {ChannelKind::AWGN, 3, ComparedDecoder::SOFT_ML, 2e-3, 1.5e-3, 2.6e-3, 5e-4, 3e-4, 7e-4},
            {ChannelKind::AWGN, 6, ComparedDecoder::SOFT_ML, 0, 0, 3e-7, 0, 0, 3e-7},
            {ChannelKind::AWGN, 3, ComparedDecoder::CHASE2, 3e-3, 2e-3, 4e-3, 6e-4, 4e-4, 8e-4},
            {ChannelKind::AWGN, 3, ComparedDecoder::COMPLETE, 3e-2, 2e-2, 4e-2, 6e-3, 4e-3, 8e-3},
        };
        compared[2].measured = {{ChannelKind::BSC, 1e-2, ComparedDecoder::SYNDROME, 5e-4, 4e-4, 6e-4, 1e-4, 8e-5, 1.2e-4}};
        span.ebn0_db = {0, 2, 4, 6, 8, 10, 12};
        span.flips = {1e-3, 1e-2};
        panels = lab::code_comparison_panels(compared, span, 0.99);
    }
    static std::vector<std::unique_ptr<codes::LinearCodeTables>> tables;
    static std::vector<std::unique_ptr<lab::LinearExact>> exact;
    static std::vector<std::unique_ptr<lab::LinearCodeBounds>> bounds;
    static std::vector<lab::ComparedCode> compared;
    static lab::ComparedSpan span;
    static std::vector<lab::PlotPanel> panels;
};
std::vector<std::unique_ptr<codes::LinearCodeTables>> Comparison::tables;
std::vector<std::unique_ptr<lab::LinearExact>> Comparison::exact;
std::vector<std::unique_ptr<lab::LinearCodeBounds>> Comparison::bounds;
std::vector<lab::ComparedCode> Comparison::compared;
lab::ComparedSpan Comparison::span;
std::vector<lab::PlotPanel> Comparison::panels;

const lab::PlotCurve* curve_of(const lab::PlotPanel& panel, const std::string& start, const std::string& kind) {
    for (const lab::PlotCurve& curve : panel.curves)
        if (starts_with(curve.label, start + " ") || starts_with(curve.label, start + ":"))
            if (curve.label.find(kind) != std::string::npos) return &curve;
    return nullptr;
}

// Each code: its exact curves, its bounds over AWGN, in its colour; the
// bare bits on the bit panels only; every line in a panel its own dashes.
TEST_F(Comparison, EachCodeItsCurvesInItsColourEveryLineItsDashes) {
    ASSERT_EQ(panels.size(), 4u);  // AWGN word, bit; BSC word, bit
    struct Expected {
        const char* kind;
        bool word, bit, bsc;
    };
    const Expected kinds[] = {{"syndrome decoder, exact", true, true, true},
                              {"union bound", true, true, false},
                              {"de Caen", true, false, false}};
    std::set<std::string> colours;
    for (size_t c = 0; c < CODE_COUNT; ++c) {
        const std::string colour = lab::compared_code_colour(c);
        EXPECT_TRUE(colours.insert(colour).second) << CODE_NAMES[c];
        for (size_t p = 0; p < panels.size(); ++p) {
            const bool word = p % 2 == 0, bsc = p >= 2;
            for (const Expected& kind : kinds) {
                const bool wanted = (word ? kind.word : kind.bit) && (!bsc || kind.bsc);
                const lab::PlotCurve* curve = curve_of(panels[p], CODE_NAMES[c], kind.kind);
                EXPECT_EQ(curve != nullptr, wanted) << panels[p].title << ": " << CODE_NAMES[c] << ", " << kind.kind;
                if (curve != nullptr) EXPECT_EQ(curve->colour, colour) << curve->label;
            }
        }
    }
    for (const lab::PlotPanel& panel : panels) {
        const bool word = starts_with(panel.title, "Word");
        EXPECT_EQ(curve_of(panel, "uncoded", "") != nullptr, !word) << panel.title;
        std::set<std::string> dashes;
        for (const lab::PlotCurve& curve : panel.curves)
            EXPECT_TRUE(dashes.insert(curve.dashes).second) << panel.title << ": " << curve.label;
        for (const lab::VerticalLine& line : panel.verticals)
            EXPECT_TRUE(dashes.insert(line.dashes).second) << panel.title << ": " << line.label;
    }
}

// As Eb/N0 rises every curve falls, as p falls every curve does; de
// Caen's lower bound lies below the union bound.
TEST_F(Comparison, CurvesFallAndTheUnionBoundLiesAboveDeCaens) {
    for (const lab::PlotPanel& panel : panels)
        for (const lab::PlotCurve& curve : panel.curves) {
            ASSERT_GT(curve.x.size(), 50u) << curve.label;
            for (size_t k = 1; k < curve.x.size(); ++k) {
                if (panel.x_logarithmic) EXPECT_GE(curve.y[k], curve.y[k - 1]) << curve.label << " at p = " << curve.x[k];
                else EXPECT_LE(curve.y[k], curve.y[k - 1]) << curve.label << " at " << curve.x[k] << " dB";
            }
        }
    for (const char* name : CODE_NAMES) {
        const lab::PlotCurve* above = curve_of(panels[0], name, "union bound");
        const lab::PlotCurve* below = curve_of(panels[0], name, "de Caen");
        ASSERT_TRUE(above && below) << name;
        size_t compared_points = 0;
        for (size_t k = 0; k < below->x.size(); ++k)
            for (size_t j = 0; j < above->x.size(); ++j)
                if (fabs(above->x[j] - below->x[k]) < 1e-9 && below->y[k] > 0) {  // 0: below the plot
                    EXPECT_GT(above->y[j], below->y[k]) << name << " at " << below->x[k] << " dB";
                    ++compared_points;
                }
        EXPECT_GT(compared_points, 40u) << name;
    }
}

double q_function(double x) { return 0.5 * erfc(x / sqrt(2.0)); }

// hamming-7-4's bounded decoder fails when the zero word sent is not
// within t = 1 of the error pattern: summed over all 128 patterns, each
// codeword found from the four rows, p from Eb/N0 at R = 4/7.
double hamming_7_4_word_error_rate(const std::vector<uint32_t>& rows, double ebn0_db) {
    const double p = q_function(sqrt(2.0 * 4.0 / 7.0 * pow(10, ebn0_db / 10)));
    double sum = 0;
    for (uint32_t e = 0; e < 128; ++e) {
        int nearest_distance = 8;
        bool zero_nearest = false;
        for (uint32_t m = 0; m < 16; ++m) {
            uint32_t c = 0;
            for (unsigned j = 0; j < 4; ++j)
                if (m >> j & 1) c ^= rows[j];
            const int distance = __builtin_popcount(c ^ e);
            if (distance < nearest_distance) nearest_distance = distance, zero_nearest = c == 0;
        }
        if (!(zero_nearest && nearest_distance <= 1)) {
            const int w = __builtin_popcount(e);
            sum += pow(p, w) * pow(1 - p, 7 - w);
        }
    }
    return sum;
}

TEST_F(Comparison, AbscissaCountsEachCodesRate) {
    const lab::PlotCurve* word = curve_of(panels[0], "hamming-7-4", "syndrome decoder, exact");
    const lab::PlotCurve* uncoded = curve_of(panels[1], "uncoded", "");
    ASSERT_TRUE(word && uncoded);
    size_t checked = 0;
    for (size_t k = 0; k < word->x.size(); k += 40) {
        const double x = word->x[k];
        const double expected = hamming_7_4_word_error_rate(tables[0]->code().rows, x);
        EXPECT_NEAR(word->y[k], expected, expected * 1e-9) << x << " dB";
        EXPECT_NEAR(uncoded->y[k], q_function(sqrt(2 * pow(10, x / 10))), uncoded->y[k] * 1e-9) << x << " dB";
        ++checked;
    }
    EXPECT_GE(checked, 6u);
    // At R = 1/2 the figure would be off by more than a tenth (at 6 dB).
    const size_t six_db = 120;  // 240 samples over 0 to 12 dB
    ASSERT_NEAR(word->x[six_db], 6, 1e-9);
    const double p_half = q_function(sqrt(2.0 * 0.5 * pow(10, 0.6)));
    const double at_half = 1 - pow(1 - p_half, 7) - 7 * p_half * pow(1 - p_half, 6);
    EXPECT_GT(fabs(word->y[six_db] - at_half), 0.1 * word->y[six_db]);
    // The limits: one pair a distinct rate (4/7 and 1/2), at the published
    // Shannon limits for rate 1/2 (0.187 dB soft, 1.77 dB hard).
    for (size_t p = 0; p < 2; ++p) ASSERT_EQ(panels[p].verticals.size(), 4u);
    EXPECT_EQ(panels[0].verticals[2].label, "Shannon limit, soft, R = 1/2: 0.19 dB");
    EXPECT_EQ(panels[0].verticals[3].label, "Shannon limit, hard, R = 1/2: 1.77 dB");
    EXPECT_TRUE(starts_with(panels[0].verticals[0].label, "Shannon limit, soft, R = 4/7: ")) << panels[0].verticals[0].label;
    EXPECT_GT(panels[0].verticals[0].x, panels[0].verticals[2].x);  // a higher rate needs more
    ASSERT_EQ(panels[2].verticals.size(), 2u);
    EXPECT_EQ(panels[2].verticals[1].label, "Shannon limit, R = 1/2: p = 0.110");
}

// The legend's markers: only the codes and decoders measured, each drawn;
// the upper limit where a point saw no error.
TEST_F(Comparison, LegendListsOnlyWhatIsDrawn) {
    const std::string svg = lab::svg_document(panels);
    EXPECT_EQ(occurrences(svg, "golay-24-12: soft ML, measured"), 2u);  // AWGN word and bit
    EXPECT_EQ(occurrences(svg, "program: syndrome decoder, measured"), 2u);  // BSC word and bit
    for (const char* name : {"hamming-7-4:", "hamming-8-4:"})
        EXPECT_EQ(occurrences(svg, std::string(name) + " soft ML, measured"), 0u) << name;
    for (const char* other : {"Chase-2", "nearest codeword"}) EXPECT_EQ(occurrences(svg, other), 0u) << other;
    EXPECT_EQ(occurrences(svg, "<g class=\"mark triangle\""), 0u);
    EXPECT_EQ(occurrences(svg, "<g class=\"legend-mark circle\""), 2u);
    EXPECT_EQ(occurrences(svg, "<g class=\"legend-mark square\""), 2u);
    EXPECT_EQ(occurrences(svg, "<g class=\"legend-mark upper-limit\""), 2u);
    EXPECT_EQ(occurrences(svg, "<g class=\"mark upper-limit circle\""), 2u);
    EXPECT_EQ(occurrences(svg, "holding together with 99 %"), 4u);
    EXPECT_EQ(occurrences(svg, "uncoded BPSK, each bit sent bare"), 1u);
    EXPECT_EQ(occurrences(svg, "(uncoded: next panel)"), 2u);  // the word panels say where it is
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    // No measured point, no marker legend.
    std::vector<lab::ComparedCode> bare = compared;
    for (lab::ComparedCode& code : bare) code.measured.clear();
    const std::string unmeasured = lab::svg_document(lab::code_comparison_panels(bare, span, 0.99));
    EXPECT_EQ(occurrences(unmeasured, "legend-mark"), 0u);
    EXPECT_EQ(occurrences(unmeasured, "Measured"), 0u);
    // A channel with no point has no panels.
    EXPECT_EQ(lab::code_comparison_panels(bare, {{4}, {}}, 0.99).size(), 2u);
    EXPECT_EQ(lab::code_comparison_panels(bare, {{}, {1e-2}}, 0.99)[0].title,
              "Word error rate by code, binary symmetric channel (uncoded: next panel)");
}

// The lab's rows as points: measured ones of every decoder but the bare
// bits, at Eb/N0 over AWGN and at p over the BSC.
TEST(ComparedPoints, FromTheLabsMeasuredRows) {
    auto row = [](lab::RowKind kind, const lab::Point& point, int decoder, uint64_t frames) {
        lab::Row made{};
        made.kind = kind;
        made.point = point;
        made.decoder = decoder;
        made.frames = frames;
        made.word_rate = 1e-3, made.word = {5e-4, 2e-3};
        made.bit_rate = 2e-4, made.bit = {1e-4, 4e-4};
        return made;
    };
    const std::vector<lab::Row> rows = {
        row(lab::RowKind::MEASURED, lab::awgn_point(4), lab::MAXIMUM_LIKELIHOOD, 1000),
        row(lab::RowKind::MEASURED, lab::awgn_point(4), lab::UNCODED, 1000),
        row(lab::RowKind::EXACT, lab::awgn_point(4), lab::PROGRAM, 0),
        row(lab::RowKind::BOUND, lab::awgn_point(4), lab::MAXIMUM_LIKELIHOOD, 0),
        row(lab::RowKind::MEASURED, lab::awgn_point(5), lab::CHASE2, 0),  // not run
        row(lab::RowKind::MEASURED, lab::bsc_point(0.02), lab::PROGRAM, 1000),
        row(lab::RowKind::MEASURED, lab::bsc_point(0.02), lab::COMPLETE, 1000),
        row(lab::RowKind::MEASURED, lab::awgn_point(6), lab::CHASE2, 1000),
    };
    const std::vector<lab::ComparedPoint> points = lab::compared_points(rows);
    ASSERT_EQ(points.size(), 4u);
    const struct {
        lab::ChannelKind channel;
        double x;
        lab::ComparedDecoder decoder;
    } expected[] = {{lab::ChannelKind::AWGN, 4, lab::ComparedDecoder::SOFT_ML},
                    {lab::ChannelKind::BSC, 0.02, lab::ComparedDecoder::SYNDROME},
                    {lab::ChannelKind::BSC, 0.02, lab::ComparedDecoder::COMPLETE},
                    {lab::ChannelKind::AWGN, 6, lab::ComparedDecoder::CHASE2}};
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(points[k].channel, expected[k].channel) << k;
        EXPECT_EQ(points[k].x, expected[k].x) << k;
        EXPECT_EQ(points[k].decoder, expected[k].decoder) << k;
        EXPECT_EQ(points[k].word_high, 2e-3);
        EXPECT_EQ(points[k].bit_low, 1e-4);
    }
}

TEST_F(Comparison, DocumentIsWellFormedXml) {
    char path[] = "/tmp/comparison_plot_XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    FILE* file = fdopen(descriptor, "w");
    const std::string svg = lab::svg_document(panels);
    ASSERT_EQ(fwrite(svg.data(), 1, svg.size(), file), svg.size());
    ASSERT_EQ(fclose(file), 0);
    const std::string parse = std::string("python3 -c 'import sys, xml.etree.ElementTree as tree; "
                                          "root = tree.parse(sys.argv[1]).getroot(); "
                                          "sys.exit(root.tag != \"{http://www.w3.org/2000/svg}svg\")' ") + path;
    EXPECT_EQ(system(parse.c_str()), 0) << path;
    // The parser does fail on a document cut short.
    file = fopen(path, "w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(svg.data(), 1, svg.size() / 2, file), svg.size() / 2);
    ASSERT_EQ(fclose(file), 0);
    EXPECT_NE(system((parse + " 2>/dev/null").c_str()), 0);
    remove(path);
}

// The gains at 1e-5 as tools/lab/tests/coding_gains.py works them out on
// its own (its own reduction of the rows, syndromes and enumeration of the
// error patterns, its own Q; the command is in its header), printed there
// to a thousandth of a dB. And the asymptotic gains, 10 log10(R d) soft
// and 10 log10(R (t + 1)) hard, which hold as the rate falls to 0: at
// 1e-5 the gain stays below them, the nearest neighbours' count (the
// factor before the exponential, 759 codewords of weight 8 for
// golay-24-12) costing up to about 2 dB.
TEST_F(Comparison, CodingGainsAtTenToTheMinusFive) {
    struct Case {
        double hard_db, soft_union_db;
    };
    const Case computed[CODE_COUNT] = {
        {0.413, 1.851}, {-0.060, 2.202}, {1.190, 3.082}, {1.847, 3.935},
    };
    for (size_t c = 0; c < CODE_COUNT; ++c) {
        const lab::CodingGain gain = lab::coding_gain(compared[c], 1e-5);
        EXPECT_NEAR(gain.uncoded_db, 9.5879, 1e-3);
        EXPECT_NEAR(gain.hard_db, computed[c].hard_db, 0.001) << CODE_NAMES[c];
        EXPECT_NEAR(gain.soft_union_db, computed[c].soft_union_db, 0.001) << CODE_NAMES[c];
        const codes::LinearCodeTables& t = *tables[c];
        const double soft_asymptote = 10 * log10(t.rate() * t.distance());
        const double hard_asymptote = 10 * log10(t.rate() * (t.corrects() + 1));
        EXPECT_LT(gain.soft_union_db, soft_asymptote) << CODE_NAMES[c];
        EXPECT_GT(gain.soft_union_db, soft_asymptote - 2.5) << CODE_NAMES[c];
        EXPECT_LT(gain.hard_db, hard_asymptote) << CODE_NAMES[c];
        EXPECT_GT(gain.hard_db, hard_asymptote - 2.5) << CODE_NAMES[c];
        EXPECT_TRUE(isnan(gain.soft_measured_db)) << CODE_NAMES[c];  // no points about 1e-5
    }
    // Measured: interpolated in log rate between the points about the rate.
    lab::ComparedCode measured = compared[3];
    measured.measured = {{lab::ChannelKind::AWGN, 3, lab::ComparedDecoder::SOFT_ML, 0, 0, 0, 1e-4, 0, 0},
                         {lab::ChannelKind::AWGN, 5, lab::ComparedDecoder::SOFT_ML, 0, 0, 0, 1e-6, 0, 0},
                         {lab::ChannelKind::AWGN, 4, lab::ComparedDecoder::SYNDROME, 0, 0, 0, 1e-5, 0, 0}};
    EXPECT_NEAR(lab::coding_gain(measured, 1e-5).soft_measured_db, lab::uncoded_ebn0_db(1e-5) - 4, 1e-9);
    const std::string text = lab::coding_gains_text(compared, 1e-5);
    EXPECT_TRUE(starts_with(text, "Coding gain at a bit error rate of 1e-05, where uncoded BPSK needs 9.59 dB:\n")) << text;
    EXPECT_NE(text.find("  golay-24-12 (24,12,8) "), std::string::npos) << text;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 100u) << text.substr(start, end - start);
}


// What ensures the program's code is the best linear (16, 8) code: the
// tables of bounds on linear codes list d = 5 as the largest for n = 16,
// k = 8. The bounds a lesson starts from allow d = 6 (so the table's value
// is not trivial); the residual code of a weight-6 codeword would be a
// [10, 7, >= 3] code, which the sphere-packing bound forbids: no binary
// linear (16, 8, 6) code exists, nor one of larger d (punctured and
// extended by a zero bit it would be one).
double volume(unsigned n, unsigned radius) {
    double sum = 0, term = 1;
    for (unsigned i = 0; i <= radius; ++i) {
        sum += term;
        term = term * (n - i) / (i + 1);
    }
    return sum;
}
bool sphere_packing_allows(unsigned n, unsigned k, unsigned d) { return ldexp(volume(n, (d - 1) / 2), k) <= ldexp(1.0, n); }
unsigned griesmer_length(unsigned k, unsigned d) {
    unsigned length = 0;
    for (unsigned i = 0; i < k; ++i) length += (d + (1u << i) - 1) >> i;
    return length;
}

TEST(BestLinearCode, NoBinaryLinearSixteenEightSix) {
    codes::LinearCode program;
    ASSERT_TRUE(codes::named_code("program", program));
    EXPECT_EQ(codes::minimum_distance(program), 5u);
    EXPECT_TRUE(sphere_packing_allows(16, 8, 6));
    EXPECT_LE(griesmer_length(8, 6), 16u);  // 6 + 3 + 2 + 1 + 1 + 1 + 1 + 1: exactly 16
    EXPECT_GT(griesmer_length(8, 7), 16u);
    EXPECT_LE(griesmer_length(7, 3), 10u);        // Griesmer's bound allows the residual code
    EXPECT_FALSE(sphere_packing_allows(10, 7, 3));  // 2^7 * 11 > 2^10: the sphere-packing bound does not
    EXPECT_TRUE(sphere_packing_allows(10, 6, 3));   // the shortened Hamming code [10, 6, 3] is there
}

// The Nordstrom-Robinson code from the extended Golay code: of the
// codewords, those whose bits on an octad (the support of a weight-8
// codeword) are all 0, or 1 on the octad's last position and on one other;
// those bits then dropped. 256 words of 16 bits at least 6 apart, which
// no linear (16, 8) code reaches; and not linear: it is no group.
TEST(BestLinearCode, NordstromRobinsonReachesDistanceSix) {
    codes::LinearCode golay;
    ASSERT_TRUE(codes::named_code("golay-24-12", golay));
    const codes::LinearCodeTables tables(golay);
    uint32_t octad = 0;
    for (uint32_t c : tables.codewords())
        if (__builtin_popcount(c) == 8) octad = c;
    ASSERT_NE(octad, 0u);
    std::vector<unsigned> on, off;
    for (unsigned i = 0; i < 24; ++i) (octad >> i & 1 ? on : off).push_back(i);
    std::set<uint32_t> words;
    for (uint32_t c : tables.codewords()) {
        const uint32_t inside = c & octad;
        const bool taken = inside == 0 || (__builtin_popcount(inside) == 2 && (inside >> on.back() & 1));
        if (!taken) continue;
        uint32_t word = 0;
        for (unsigned j = 0; j < off.size(); ++j) word |= (c >> off[j] & 1) << j;
        words.insert(word);
    }
    ASSERT_EQ(off.size(), 16u);
    EXPECT_EQ(words.size(), 256u);
    unsigned least = 16;
    bool closed = true;
    for (uint32_t a : words)
        for (uint32_t b : words) {
            if (a < b) least = std::min<unsigned>(least, __builtin_popcount(a ^ b));
            closed = closed && words.count(a ^ b);
        }
    EXPECT_EQ(least, 6u);
    EXPECT_FALSE(closed);
}

}  // namespace
