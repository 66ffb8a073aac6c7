// The panels that compare codes, and their coding gains; see
// comparison_plot.h.
#include "comparison_plot.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <numeric>

#include "number_text.h"

namespace lab {

namespace {

// The bounded syndrome decoder's rates at p, from its outcomes by weight.
ExactRates bounded_rates(const ComparedCode& code, double p) {
    return rates_of_weights(code.bounded_by_weight, code.tables->length(), code.tables->dimension(), p);
}

// Okabe and Ito's colours, told apart by most readers and, as their
// lightness differs, in grey; black is the bare bits'.
const char* const CODE_COLOURS[] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7", "#e69f00", "#56b4e9"};
const char* const UNCODED_COLOUR = "#000000";
const char* const LIMIT_COLOUR = "#555555";

// Dashes: a kind of line its own dash length (the exact curve long, the
// union bound middling, de Caen's short), the code at index i i dots after
// each dash; the limits dotted, farther apart for each further rate.
std::string code_dashes(const char* dash, const char* dot, size_t index) {
    // The index adds dots without touching the first dash, so the kind of line stays readable:
    // "14,3" with dot "2,3" at index 2 gives "14,3,2,3,2,3".
    std::string dashes = dash;
    for (size_t k = 0; k < index; ++k) dashes += std::string(",") + dot;
    return dashes;
}
std::string exact_dashes(size_t index) { return code_dashes("14,3", "2,3", index); }
std::string union_dashes(size_t index) { return code_dashes("7,3", "2,3", index); }
std::string de_caen_dashes(size_t index) { return code_dashes("3,2", "1,2", index); }
// The mark's length tells soft (2) from hard (6), and the gap tells the rate: the second rate's
// soft line is "2,5" and its hard line "6,5".
std::string limit_dashes(bool soft, size_t rate_index) {
    return std::string(soft ? "2," : "6,") + std::to_string(2 + 3 * rate_index);
}

// CHASE2 leaves the switch for the final return, so the function returns on every path. Without a
// default label, a compiler that checks enum switches can point out a decoder added later.
MarkerShape decoder_shape(ComparedDecoder decoder) {
    switch (decoder) {
        case ComparedDecoder::SYNDROME: return MarkerShape::SQUARE;
        case ComparedDecoder::COMPLETE: return MarkerShape::DIAMOND;
        case ComparedDecoder::SOFT_ML: return MarkerShape::CIRCLE;
        case ComparedDecoder::CHASE2: break;
    }
    return MarkerShape::TRIANGLE;
}

const char* decoder_name(ComparedDecoder decoder) {
    switch (decoder) {
        case ComparedDecoder::SYNDROME: return "syndrome decoder";
        case ComparedDecoder::COMPLETE: return "nearest codeword";
        case ComparedDecoder::SOFT_ML: return "soft ML";
        case ComparedDecoder::CHASE2: break;
    }
    return "Chase-2";
}

std::string code_label(const ComparedCode& code) {
    const LinearCodeTables& t = *code.tables;
    return code.name + " (" + std::to_string(t.length()) + "," + std::to_string(t.dimension()) + "," +
           std::to_string(t.distance()) + ")";
}

// The rate k/n in lowest terms.
struct Rate {
    unsigned numerator, denominator;
    bool operator==(const Rate& other) const {
        return numerator == other.numerator && denominator == other.denominator;
    }
};
Rate rate_of(const LinearCodeTables& tables) {
    // Reducing lets codes of different size but equal rate compare equal: 8/16 has the common
    // divisor 8 and 4/8 has 4, and both become 1/2.
    const unsigned common = std::gcd(tables.dimension(), tables.length());
    return {tables.dimension() / common, tables.length() / common};
}
std::string rate_text(Rate rate) { return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator); }

// Keeps the order of first appearance. add_limits uses a rate's place in this list to choose its
// dashes, so codes of one rate share one set of limit lines.
std::vector<Rate> distinct_rates(const std::vector<ComparedCode>& codes) {
    std::vector<Rate> rates;
    for (const ComparedCode& code : codes)
        if (std::find(rates.begin(), rates.end(), rate_of(*code.tables)) == rates.end())
            rates.push_back(rate_of(*code.tables));
    return rates;
}

// The pattern must take a string and then a double, in that order. Text beyond 159 characters is
// cut off.
std::string labelled(const char* pattern, const std::string& rate, double value) {
    char text[160];
    snprintf(text, sizeof text, pattern, rate.c_str(), value);
    return text;
}

// The abscissae one channel's panels span.
struct Span {
    // The ends start crossed, so the first abscissa included sets both of them, and a span that
    // received none still has low above high and counts as absent.
    double low = INFINITY, high = -INFINITY;
    bool present() const { return low <= high; }
};

Span channel_span(const std::vector<ComparedCode>& codes, const std::vector<double>& asked, ChannelKind kind) {
    Span span;
    auto include = [&](double x) {
        // Written as a negation so that NaN is turned away along with zero and negative values.
        if (kind == ChannelKind::BSC && !(x > 0)) return;  // p = 0 has no place on a log axis
        span.low = std::min(span.low, x);
        span.high = std::max(span.high, x);
    };
    for (double x : asked) include(x);
    // Points of every decoder count here, including those that add_measured later passes over, so
    // a channel can have panels without showing a marker.
    for (const ComparedCode& code : codes)
        for (const ComparedPoint& point : code.measured)
            if (point.channel == kind) include(point.x);
    return span;
}

// About a single point, and along p in whole decades, reaching the
// largest limit in p when it lies within a decade above.
void widen(bool awgn, double highest_limit_flip, Span& span) {
    // A span of no width would put all samples of a curve at one abscissa. A lone 4 dB becomes 3
    // to 5 dB, and a lone p of 0.01 becomes 0.001 to 0.1.
    if (span.low == span.high) {
        if (awgn) span.low -= 1, span.high += 1;
        else span.low /= 10, span.high = std::min(1.0, span.high * 10);
    }
    if (!awgn) {
        // This must come before the rounding to decades, which then takes the limit in. With a
        // high end of 0.02, a limit of 0.11 lies within 0.2 and becomes the end, which is rounded
        // up to 1 below; without it the axis would stop at 0.1.
        if (highest_limit_flip > span.high && highest_limit_flip <= 10 * span.high) span.high = highest_limit_flip;
        // The slack of 1e-9 keeps an end that is already a power of ten in place when its
        // logarithm comes out a hair off: -3.0000000000000004 would otherwise round down to -4 and
        // add an empty decade. A low end of 0.002 goes to 0.001.
        span.low = pow(10, floor(log10(span.low) + 1e-9));
        span.high = std::min(1.0, pow(10, ceil(log10(span.high) - 1e-9)));
    }
}

// These count steps, not points: the loops run from 0 up to and including the number, so a curve
// has 241 points or 81.
constexpr int CURVE_SAMPLES = 240, BOUND_SAMPLES = 80;

// Steps are equal in dB over AWGN and equal in ratio along p, which spaces them evenly on the
// logarithmic axis: halfway from 0.001 to 0.1 lies 0.01. The ratio needs a low end above 0, which
// channel_span ensures by leaving out p = 0.
double sample_x(bool awgn, const Span& span, int k, int of) {
    const double t = static_cast<double>(k) / of;
    return awgn ? span.low + (span.high - span.low) * t : span.low * pow(span.high / span.low, t);
}

void name_panels(bool awgn, PlotPanel& word_panel, PlotPanel& bit_panel) {
    for (PlotPanel* panel : {&word_panel, &bit_panel}) {
        // The panels are told apart by address, so the two arguments must be different objects.
        const bool word = panel == &word_panel;
        panel->x_logarithmic = panel->x_is_probability = !awgn;
        panel->title = std::string(word ? "Word" : "Bit") + " error rate by code, " +
                       (awgn ? "BPSK over AWGN" : "binary symmetric channel") + (word ? " (uncoded: next panel)" : "");
        panel->x_label = awgn ? "E_b/N_0 (dB), E_b per message bit" : "flip probability p of each bit sent";
        panel->y_label = word ? "word error rate" : "bit error rate, per message bit";
    }
}

// Rates below this are left out: the lesson lies above it, and the axis
// keeps room for it.
constexpr double LEAST_RATE_DRAWN = 1e-12;
// A rate that is too small, or NaN, becomes 0 instead of being skipped, so a curve's x and y keep
// the same length.
double drawn(double rate) { return rate >= LEAST_RATE_DRAWN ? rate : 0; }

// Each code's bounded syndrome decoder, exactly, over the span: p of the
// hard decisions at the code's own rate over AWGN.
void add_exact_curves(const ComparedCode& code, size_t index, bool awgn, const Span& span, PlotPanel& word_panel,
                      PlotPanel& bit_panel) {
    const std::string label = code_label(code) + ": syndrome decoder, exact";
    PlotCurve word{label, compared_code_colour(index), exact_dashes(index), 2.0, {}, {}};
    // Copied while the point lists are still empty, so both curves share label, colour and dashes
    // but collect their own points.
    PlotCurve bit = word;
    for (int k = 0; k <= CURVE_SAMPLES; ++k) {
        const double x = sample_x(awgn, span, k, CURVE_SAMPLES);
        // The abscissa is energy per message bit, so a code of lower rate has less energy in each
        // bit it sends and a higher p. At 4 dB, p is about 0.057 at rate 1/2, against about 0.0125
        // for bare bits.
        const double p = awgn ? hard_decision_flip(x, code.tables->rate()) : x;
        const ExactRates rates = bounded_rates(code, p);
        word.x.push_back(x);
        word.y.push_back(drawn(rates.word));
        bit.x.push_back(x);
        bit.y.push_back(drawn(rates.bit));
    }
    word_panel.curves.push_back(word);
    bit_panel.curves.push_back(bit);
}

// For AWGN only: the samples are spaced in dB and handed to the bounds as Eb/N0. The code's bounds
// pointer is followed without a check, so it must be set whenever the AWGN panels are made.
void add_soft_bounds(const ComparedCode& code, size_t index, const Span& span, PlotPanel& word_panel,
                     PlotPanel& bit_panel) {
    const char* colour = compared_code_colour(index);
    PlotCurve union_word{code.name + ": soft ML, union bound (above)", colour, union_dashes(index), 1.6, {}, {}};
    PlotCurve union_bit = union_word;
    PlotCurve de_caen{code.name + ": soft ML, de Caen's bound (below)", colour, de_caen_dashes(index), 1.3, {}, {}};
    for (int k = 0; k <= CURVE_SAMPLES; ++k) {
        const double x = sample_x(true, span, k, CURVE_SAMPLES);
        union_word.x.push_back(x);
        union_word.y.push_back(drawn(code.bounds->union_word(x)));
        union_bit.x.push_back(x);
        union_bit.y.push_back(drawn(code.bounds->union_bit(x)));
    }
    // De Caen's bound has its own loop because it is sampled at fewer abscissae. It bounds the
    // word error rate alone, so it has no counterpart on the bit panel.
    for (int k = 0; k <= BOUND_SAMPLES; ++k) {
        const double x = sample_x(true, span, k, BOUND_SAMPLES);
        de_caen.x.push_back(x);
        de_caen.y.push_back(drawn(code.bounds->de_caen_word(x)));
    }
    word_panel.curves.push_back(union_word);
    word_panel.curves.push_back(de_caen);
    bit_panel.curves.push_back(union_bit);
}

// The bare bits: Q(sqrt(2 Eb/N0)) over AWGN, p itself over the BSC.
void add_uncoded(bool awgn, const Span& span, PlotPanel& bit_panel) {
    // Only the bit panel gets this curve, as a bare bit belongs to no codeword. Rate 1 gives each
    // symbol the whole energy of its message bit.
    PlotCurve uncoded{"uncoded BPSK, each bit sent bare", UNCODED_COLOUR, "", 2.2, {}, {}};
    if (!awgn) uncoded.label = "uncoded: each bit sent bare";
    for (int k = 0; k <= CURVE_SAMPLES; ++k) {
        const double x = sample_x(awgn, span, k, CURVE_SAMPLES);
        uncoded.x.push_back(x);
        uncoded.y.push_back(drawn(awgn ? hard_decision_flip(x, 1.0) : x));
    }
    bit_panel.curves.push_back(uncoded);
}

// The place r in the list sets the gap between dots, so both channels must be given the same list
// for a rate to look the same in each.
void add_limits(bool awgn, const std::vector<Rate>& rates, PlotPanel& word_panel, PlotPanel& bit_panel) {
    for (size_t r = 0; r < rates.size(); ++r) {
        const ShannonLimits limits =
            shannon_limits(static_cast<double>(rates[r].numerator) / rates[r].denominator);
        const std::string rate = rate_text(rates[r]);
        std::vector<VerticalLine> lines;
        if (awgn) {
            lines.push_back({limits.soft_db, labelled("Shannon limit, soft, R = %s: %.2f dB", rate, limits.soft_db),
                             LIMIT_COLOUR, limit_dashes(true, r)});
            lines.push_back({limits.hard_db, labelled("Shannon limit, hard, R = %s: %.2f dB", rate, limits.hard_db),
                             LIMIT_COLOUR, limit_dashes(false, r)});
        } else {
            // The binary symmetric channel has a single limit per rate, which borrows the short
            // marks of the soft lines.
            lines.push_back({limits.bsc_flip, labelled("Shannon limit, R = %s: p = %.3f", rate, limits.bsc_flip),
                             LIMIT_COLOUR, limit_dashes(true, r)});
        }
        for (const VerticalLine& line : lines) {
            word_panel.verticals.push_back(line);
            bit_panel.verticals.push_back(line);
        }
    }
}

// The decoder whose points a comparison draws: over AWGN soft maximum
// likelihood, over the BSC the syndrome decoder, as the curves beside them.
bool compared_on(ComparedDecoder decoder, ChannelKind kind) {
    // COMPLETE and CHASE2 match neither channel, so their points are never drawn here.
    return decoder == (kind == ChannelKind::AWGN ? ComparedDecoder::SOFT_ML : ComparedDecoder::SYNDROME);
}

void add_measured(const ComparedCode& code, size_t index, ChannelKind kind, PlotPanel& word_panel,
                  PlotPanel& bit_panel) {
    const char* colour = compared_code_colour(index);
    std::vector<ComparedDecoder> listed;
    for (const ComparedPoint& point : code.measured) {
        if (point.channel != kind || !compared_on(point.decoder, kind)) continue;
        const MarkerShape shape = decoder_shape(point.decoder);
        // When no error was seen the rate is 0, which a logarithmic axis cannot show. The flag
        // then marks the point as an upper limit, and the interval's high end gives its height.
        word_panel.markers.push_back(
            {point.x, point.word_rate, point.word_low, point.word_high, point.word_rate == 0, shape, colour});
        bit_panel.markers.push_back(
            {point.x, point.bit_rate, point.bit_low, point.bit_high, point.bit_rate == 0, shape, colour});
        // Collects each decoder once, however many points it has, so the legend gets one entry for
        // it. A code without points on this channel gets no entry.
        if (std::find(listed.begin(), listed.end(), point.decoder) == listed.end()) listed.push_back(point.decoder);
    }
    for (ComparedDecoder decoder : listed)
        for (PlotPanel* panel : {&word_panel, &bit_panel})
            panel->legend_markers.push_back(
                {decoder_shape(decoder), colour, code.name + ": " + decoder_name(decoder) + ", measured"});
}

}  // namespace

std::vector<ComparedPoint> compared_points(const std::vector<Row>& rows) {
    static const ComparedDecoder decoder_of[] = {ComparedDecoder::SYNDROME, ComparedDecoder::COMPLETE,
                                                 ComparedDecoder::SOFT_ML, ComparedDecoder::CHASE2};
    // Row holds its decoder as a number that indexes decoder_of directly, so reordering the lab's
    // decoders without the table would mislabel every point. The build stops instead.
    static_assert(PROGRAM == 0 && COMPLETE == 1 && MAXIMUM_LIKELIHOOD == 2 && CHASE2 == 3 && UNCODED == 4,
                  "the lab's decoders in the order above");
    std::vector<ComparedPoint> points;
    for (const Row& row : rows) {
        // The checks on the decoder keep the index within the table's four entries and drop the
        // bare bits, whose number is 4. A row of no frames has no rate to show.
        if (row.kind != RowKind::MEASURED || row.frames == 0 || row.decoder < 0 || row.decoder >= static_cast<int>(UNCODED)) continue;
        const bool awgn = row.point.kind == ChannelKind::AWGN;
        // The abscissa must be in the unit of the point's channel, since channel_span merges it
        // with the abscissae asked for: dB over AWGN, p over the binary symmetric channel.
        points.push_back({row.point.kind, awgn ? row.point.ebn0_db : row.point.coded_flip, decoder_of[row.decoder],
                          row.word_rate, row.word.low, row.word.high, row.bit_rate, row.bit.low, row.bit.high});
    }
    return points;
}

const char* compared_code_colour(size_t index) {
    // The colours repeat after six codes, so codes 0 and 6 share one. Their dashes still differ,
    // as code_dashes adds a dot for every index.
    return CODE_COLOURS[index % (sizeof CODE_COLOURS / sizeof CODE_COLOURS[0])];
}

std::vector<PlotPanel> code_comparison_panels(const std::vector<ComparedCode>& codes, const ComparedSpan& asked,
                                              double family_confidence) {
    std::vector<PlotPanel> panels;
    // Found once for both channels, so that a rate keeps its place, and with it its dashes, in all
    // the panels.
    const std::vector<Rate> rates = distinct_rates(codes);
    double highest_limit_flip = 0;
    for (Rate rate : rates)
        highest_limit_flip =
            std::max(highest_limit_flip, shannon_limits(static_cast<double>(rate.numerator) / rate.denominator).bsc_flip);
    for (ChannelKind kind : {ChannelKind::AWGN, ChannelKind::BSC}) {
        const bool awgn = kind == ChannelKind::AWGN;
        Span span = channel_span(codes, awgn ? asked.ebn0_db : asked.flips, kind);
        if (!span.present()) continue;
        // The span must be final before the first curve is added, because all the curves are
        // sampled across it.
        widen(awgn, highest_limit_flip, span);
        PlotPanel word_panel, bit_panel;
        name_panels(awgn, word_panel, bit_panel);
        for (size_t index = 0; index < codes.size(); ++index) {
            add_exact_curves(codes[index], index, awgn, span, word_panel, bit_panel);
            if (awgn) add_soft_bounds(codes[index], index, span, word_panel, bit_panel);
        }
        add_uncoded(awgn, span, bit_panel);
        add_limits(awgn, rates, word_panel, bit_panel);
        for (PlotPanel* panel : {&word_panel, &bit_panel})
            panel->markers_heading = "Measured, the intervals holding together with " +
                                     shortest_decimal(100 * family_confidence) + " % confidence:";
        for (size_t index = 0; index < codes.size(); ++index)
            add_measured(codes[index], index, kind, word_panel, bit_panel);
        panels.push_back(word_panel);
        panels.push_back(bit_panel);
    }
    return panels;
}

// Bisection keeps the curve above the rate at `low` and at or below it at `high`, so the crossing
// stays between them. It relies on a falling curve; one that crosses several times would give just
// one of its crossings.
double ebn0_for_rate(const std::function<double(double)>& rate_at_ebn0_db, double rate) {
    double low = -5, high = 30;
    // Establishes that bracket before the loop. The comparisons are negated so that a NaN from the
    // curve also ends in NaN rather than in a meaningless abscissa.
    if (!(rate_at_ebn0_db(low) > rate) || !(rate_at_ebn0_db(high) <= rate)) return NAN;
    // Sixty halvings shrink the 35 dB bracket to about 3e-17 dB, finer than a double can resolve
    // at the Eb/N0 values usual here.
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (rate_at_ebn0_db(middle) > rate ? low : high) = middle;
    }
    return (low + high) / 2;
}

double uncoded_ebn0_db(double bit_error_rate) {
    return ebn0_for_rate([](double x) { return hard_decision_flip(x, 1.0); }, bit_error_rate);
}

CodingGain coding_gain(const ComparedCode& code, double bit_error_rate) {
    CodingGain gain;
    gain.uncoded_db = uncoded_ebn0_db(bit_error_rate);
    // A crossing that is not found comes back as NaN and passes through the subtraction below, so
    // the gain is NaN without a test of its own.
    const double hard = ebn0_for_rate(
        [&](double x) { return bounded_rates(code, hard_decision_flip(x, code.tables->rate())).bit; },
        bit_error_rate);
    // The union bound lies at or above the true error rate, so it reaches the target at an Eb/N0
    // no lower than soft ML does, and the gain taken from it errs on the low side.
    const double soft = ebn0_for_rate([&](double x) { return code.bounds->union_bit(x); }, bit_error_rate);
    gain.hard_db = gain.uncoded_db - hard;
    gain.soft_union_db = gain.uncoded_db - soft;
    // The measured soft points with errors, in rising Eb/N0: the first
    // pair about the rate, its logarithm linear between them.
    std::vector<std::pair<double, double>> points;
    // Points without errors are left out because the interpolation takes logarithms, and a rate of
    // 0 has none.
    for (const ComparedPoint& point : code.measured)
        if (point.channel == ChannelKind::AWGN && point.decoder == ComparedDecoder::SOFT_ML && point.bit_rate > 0)
            points.push_back({point.x, point.bit_rate});
    std::sort(points.begin(), points.end());
    gain.soft_measured_db = NAN;
    for (size_t k = 1; k < points.size(); ++k) {
        const double before = points[k - 1].second, after = points[k].second;
        // The strict fall from before to after keeps the divisor below from being log(1) = 0 when
        // both points sit exactly at the target.
        if (before >= bit_error_rate && after <= bit_error_rate && before > after) {
            // For a target of 1e-5 between 4e-5 at 6 dB and 2.5e-6 at 7 dB, t is log 4 / log 16 =
            // 0.5. The crossing is 6.5 dB, and the gain over 9.59 dB is 3.09 dB.
            const double t = log(before / bit_error_rate) / log(before / after);
            gain.soft_measured_db = gain.uncoded_db - (points[k - 1].first + t * (points[k].first - points[k - 1].first));
            break;
        }
    }
    return gain;
}

std::string coding_gains_text(const std::vector<ComparedCode>& codes, double bit_error_rate) {
    char line[200];
    snprintf(line, sizeof line, "Coding gain at a bit error rate of %g, where uncoded BPSK needs %.2f dB:\n",
             bit_error_rate, uncoded_ebn0_db(bit_error_rate));
    std::string text = line;
    // The widths must match those of the rows below for the columns to line up. They are minimums,
    // so a longer entry pushes the rest of its line to the right.
    snprintf(line, sizeof line, "  %-22s %-22s %-30s %s\n", "code (n,k,d)", "hard decisions, exact",
             "soft ML, by the union bound", "soft ML, measured");
    text += line;
    // Recovers the Eb/N0 the decoder needs by taking the gain from the uncoded figure: 3.09 dB
    // against 9.59 dB reads "3.09 dB (at 6.50 dB)". A gain of NaN becomes a dash.
    auto gain_text = [](double gain_db, double uncoded_db, const char* prefix) {
        char piece[64];
        if (isnan(gain_db)) return std::string("-");
        snprintf(piece, sizeof piece, "%s%.2f dB (at %.2f dB)", prefix, gain_db, uncoded_db - gain_db);
        return std::string(piece);
    };
    for (const ComparedCode& code : codes) {
        const CodingGain gain = coding_gain(code, bit_error_rate);
        // The strings behind these c_str() calls are temporaries that live until the end of the
        // full statement, so they must be used within this one call.
        snprintf(line, sizeof line, "  %-22s %-22s %-30s %s\n", code_label(code).c_str(),
                 gain_text(gain.hard_db, gain.uncoded_db, "").c_str(),
                 gain_text(gain.soft_union_db, gain.uncoded_db, "at least ").c_str(),
                 gain_text(gain.soft_measured_db, gain.uncoded_db, "").c_str());
        text += line;
    }
    return text;
}

}  // namespace lab
