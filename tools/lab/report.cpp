// Rows, verdicts and their text and TSV forms; see report.h.
#include "report.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <functional>

#include "number_text.h"

namespace lab {

namespace {

// Turns exact figures and simulation counts into rows, and rows into tables, TSV and prose.
// point_figures first brings the point to the code's own rate and works out the references;
// figure_rows and measured_row build rows from them, the latter judging its intervals and naming
// the misses in `outside`. text_table relies on the measured rows coming in the order of its
// figures and, within a point, in the order of the decoder table. PointFigures keeps a pointer to
// the code, which must therefore outlive it.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    // Text beyond 1023 characters is cut, so longer output has to be joined from several calls, as
    // the reports do.
    char text[1024];
    va_list arguments;
    va_start(arguments, pattern);
    vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

double rate(uint64_t events, uint64_t frames, unsigned per_frame = 1) {
    // No frames give 0 instead of a division by zero. Twelve wrong bits in 1000 frames of 8 bits
    // give 12 / 8000 = 0.0015.
    return frames == 0 ? 0.0 : static_cast<double>(events) / (static_cast<double>(frames) * per_frame);
}

// A rate in 8 or 9 characters: "1.23e-04", or "0" and "1" exactly.
std::string short_rate(double value, int digits = 2) {
    // The tests are exact, so a bare "1" means certainty, while 0.9999 is rounded to "1.00e+00".
    return value == 0 ? "0" : value == 1 ? "1" : format("%.*e", digits, value);
}
// Whether two printed rates read as the same number.
bool read_alike(const std::string& a, const std::string& b) {
    // Compared as numbers because "1" and "1.00e+00" differ as text but mislead a reader in the
    // same way.
    return strtod(a.c_str(), nullptr) == strtod(b.c_str(), nullptr);
}

// An interval as "1.23e-04..1.25e-04", or, where two different ends
// would print alike, with the digits (up to 4) they need to differ: beside
// an end of exactly 1 as "9.999e-01..1", else over the upper end's
// exponent as "5.600..5.605e-163". So only a point looks like one, and no
// interval takes more than 20 characters.
std::string interval_text(const Interval& interval) {
    const std::string low = short_rate(interval.low), high = short_rate(interval.high);
    if (!read_alike(low, high) || interval.low == interval.high || interval.low == 0) return low + ".." + high;
    for (int digits = 3;; ++digits) {
        // 0.9996 reads as 1 with two digits, so the first round here, with three, returns
        // "9.996e-01..1".
        if (interval.high == 1) {
            const std::string low_digits = short_rate(interval.low, digits);
            if (!read_alike(low_digits, "1") || digits == 4) return low_digits + "..1";
            continue;
        }
        const std::string low_text = format("%.*e", digits, interval.low);
        const std::string high_text = format("%.*e", digits, interval.high);
        const size_t low_e = low_text.find('e'), high_e = high_text.find('e');
        // Brings the lower mantissa to the upper exponent. For 9.996e-05 and 1.001e-04 the shift
        // is -1, the mantissa 0.9996 is printed as 1.000, and the result is "1.000..1.001e-04".
        const int shift = atoi(low_text.c_str() + low_e + 1) - atoi(high_text.c_str() + high_e + 1);
        const std::string low_mantissa =
            format("%.*f", digits, strtod(low_text.substr(0, low_e).c_str(), nullptr) * pow(10.0, shift));
        const std::string high_mantissa = high_text.substr(0, high_e);
        // Ends at four digits even if the mantissas still agree, which bounds both the loop and
        // the width of the cell.
        if (low_mantissa != high_mantissa || digits == 4)
            return low_mantissa + ".." + high_mantissa + high_text.substr(high_e);
    }
}

// These give one frame's value, 1 where it counts toward the rate and 0 elsewhere, for
// weighted_estimate to average. They have to describe the same events as the counts used in the
// Monte Carlo branch of measured_row.
double word_error_value(Outcome o) { return o.word_error; }
double byte_error_value(Outcome o) { return o.wrong_bits != 0; }
double detected_value(Outcome o) { return o.left && o.word_error; }
double detected_byte_value(Outcome o) { return o.left && o.word_error && o.wrong_bits != 0; }
// The complement of detected_value among the wrong words, so the two rates add up to the word
// error rate.
double miscorrected_value(Outcome o) { return o.word_error && !o.left; }

}  // namespace

std::string grouped(uint64_t value) {
    std::string digits = format("%llu", static_cast<unsigned long long>(value)), text;
    for (size_t k = 0; k < digits.size(); ++k) {
        // A comma goes where a multiple of three digits remains: 1234567 gets one before 2 and one
        // before 5. The test on k keeps 123456 from starting with one.
        if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
        text += digits[k];
    }
    return text;
}

std::string point_label(const Point& point) {
    if (point.kind == ChannelKind::AWGN) return "awgn " + shortest_decimal(point.ebn0_db) + " dB";
    return "bsc p=" + shortest_decimal(point.coded_flip);
}

// Coded and bare bits flip alike on this channel; the Eb/N0 field is a filler that channel_of and
// point_key do not read for this kind.
Point bsc_point(double flip_probability) { return {ChannelKind::BSC, 0.0, flip_probability, flip_probability}; }

Point awgn_point(double ebn0_db, double code_rate) {
    // The first flip probability is that of a code bit, sent at the code's rate; the second, at
    // rate 1, is that of a bare bit. Rows choose between them by the decoder's `bare` flag.
    return {ChannelKind::AWGN, ebn0_db, hard_decision_flip(ebn0_db, code_rate), hard_decision_flip(ebn0_db, 1.0)};
}

Point point_at_rate(const Point& point, double code_rate) {
    // An AWGN point's flip probabilities depend on the rate, so they are derived again for the
    // code at hand; a BSC point carries its probability directly and passes through unchanged.
    return point.kind == ChannelKind::AWGN ? awgn_point(point.ebn0_db, code_rate) : point;
}

ChannelSetup channel_of(const Point& point, double code_rate) {
    return point.kind == ChannelKind::BSC ? bsc_setup(point.coded_flip) : awgn_setup(point.ebn0_db, code_rate);
}

uint64_t point_key(const Point& point) {
    // Keyed on the parameter that defines the point, not on derived flips, so an AWGN point has
    // one key whatever the code's rate.
    return point_key(point.kind, point.kind == ChannelKind::BSC ? point.coded_flip : point.ebn0_db);
}

const char* channel_name(ChannelKind kind) { return kind == ChannelKind::BSC ? "bsc" : "awgn"; }

const char* row_decoder_name(const Row& row) {
    // ANY_CODE is no index into DECODERS and must be tested before the lookup.
    return row.decoder == ANY_CODE ? "sphere_packing" : DECODERS[row.decoder].name;
}

PointFigures point_figures(const Point& given, const MeasuredCode& code, const ExactTables& exact,
                           const LinearCodeBounds& bounds) {
    // Zeroed first: decoders without exact rates, and the bounds over a BSC, keep zeros that
    // has_exact and `bounds` tell readers to ignore.
    PointFigures figures{};
    figures.code = &code;
    // The caller's point may have been made for another rate, so everything below uses this one.
    const Point point = point_at_rate(given, code.linear.rate());
    figures.point = point;
    for (unsigned d = 0; d < DECODER_COUNT; ++d)
        if (has_exact(d))
            figures.exact[d] = decoder_rates(exact.by_decoder[d], DECODERS[d].bare ? point.uncoded_flip : point.coded_flip);
    figures.complete_bit_range = complete_bit_error_range(code, point.coded_flip);
    // The four bounds are functions of Eb/N0, which a BSC point lacks; this flag also decides
    // whether rows and lines for them are written.
    figures.bounds = point.kind == ChannelKind::AWGN;
    if (figures.bounds) {
        figures.union_word = bounds.union_word(point.ebn0_db);
        figures.union_bit = bounds.union_bit(point.ebn0_db);
        figures.de_caen_word = bounds.de_caen_word(point.ebn0_db);
        figures.sphere_packing_word = bounds.sphere_packing(point.ebn0_db);
    }
    return figures;
}

std::vector<Row> figure_rows(const PointFigures& figures) {
    std::vector<Row> rows;
    const unsigned data_bits = figures.code->data_bits();
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        if (!has_exact(d)) continue;
        Row row{};
        row.kind = RowKind::EXACT;
        row.code = figures.code->name();
        row.point = figures.point;
        row.decoder = static_cast<int>(d);
        row.p = DECODERS[d].bare ? figures.point.uncoded_flip : figures.point.coded_flip;
        row.exact = figures.exact[d];
        // Tied leaders leave the bit error rate open to choice for this decoder alone, and
        // exact_cells prints the range under the same condition.
        if (d == COMPLETE) row.complete_bit_range = figures.complete_bit_range;
        rows.push_back(row);
    }
    if (figures.bounds) {
        Row bound{};
        bound.kind = RowKind::BOUND;
        bound.code = figures.code->name();
        bound.point = figures.point;
        bound.decoder = MAXIMUM_LIKELIHOOD;
        bound.p = figures.point.coded_flip;
        // A BOUND row keeps its upper bounds in the `exact` fields and its lower ones in separate
        // fields; bound_or_limit_cells depends on this split.
        bound.exact.word = figures.union_word;
        bound.exact.bit = figures.union_bit;
        bound.word_lower_bound = figures.de_caen_word;
        // A wrong word has at least one wrong data bit out of data_bits, so the bit error rate is
        // at least the word error rate divided by them: 8e-3 over 8 bits gives 1e-3.
        bound.bit_lower_bound = figures.de_caen_word / data_bits;
        rows.push_back(bound);
        Row limit{};
        limit.kind = RowKind::LIMIT;
        limit.code = figures.code->name();
        limit.point = figures.point;
        limit.decoder = ANY_CODE;
        limit.p = figures.point.coded_flip;
        // For a LIMIT row the same field holds a lower bound, and no bit figure is set.
        limit.exact.word = figures.sphere_packing_word;
        rows.push_back(limit);
    }
    return rows;
}

unsigned checked_intervals(unsigned decoder, ChannelKind kind) {
    if (kind == ChannelKind::BSC && DECODERS[decoder].soft) return 0;
    // Five for the program's decoder: word, byte, bit, detected and miscorrected; word and bit for
    // the others. These must match the checks in measured_row, because the family's confidence is
    // shared out over this number.
    return decoder == PROGRAM ? 5 : 2;
}

unsigned checked_intervals_at(ChannelKind kind) {
    unsigned total = 0;
    for (unsigned d = 0; d < DECODER_COUNT; ++d) total += checked_intervals(d, kind);
    return total;
}

Row measured_row(const PointFigures& figures, unsigned decoder, Method method, const PointResult& result,
                 double alpha) {
    const MeasuredCode& code = *figures.code;
    const unsigned data_bits = code.data_bits();
    Row row{};
    row.kind = RowKind::MEASURED;
    row.code = code.name();
    row.point = figures.point;
    row.decoder = static_cast<int>(decoder);
    row.p = DECODERS[decoder].bare ? figures.point.uncoded_flip : figures.point.coded_flip;
    row.method = method;
    row.frames = result.counts.frames;
    row.censored = result.censored();
    row.counts = result.counts.decoder[decoder];
    const DecoderCounts& c = row.counts;
    const uint64_t n = row.frames;
    const ChannelSetup channel = channel_of(figures.point, code.linear.rate());
    const ImportanceBias bias = default_bias(code, decoder, channel);
    // Plain counting also serves importance sampling when the bias leaves the draws as the channel
    // makes them; the weights would then add nothing, and the exact binomial intervals apply.
    if (method == Method::MONTE_CARLO || drawn_from_the_channel(channel.kind, decoder, bias, row.p)) {
        row.word_rate = rate(c.word_errors(), n);
        row.byte_rate = rate(c.byte_errors(), n);
        row.bit_rate = rate(c.bit_errors(), n, data_bits);
        row.detected_rate = rate(c.detected(), n);
        row.detected_byte_rate = rate(c.detected_byte_errors(), n);
        row.miscorrected_rate = rate(c.miscorrected(), n);
        row.word = clopper_pearson(c.word_errors(), n, alpha);
        row.byte = clopper_pearson(c.byte_errors(), n, alpha);
        // Wrong bits within a frame come together, so they are not independent trials. The
        // interval is built from the number of frames with each count of wrong bits instead.
        uint64_t by_wrong_bits[WRONG_BIT_COUNTS];
        c.frames_by_wrong_bits(by_wrong_bits);
        row.bit = per_frame_count_interval(by_wrong_bits, data_bits, alpha);
        row.detected = clopper_pearson(c.detected(), n, alpha);
        row.miscorrected = clopper_pearson(c.miscorrected(), n, alpha);
    } else {
        // Ties a rate and its interval in the row to the function that values a frame, so that one
        // loop fills them all.
        struct Weighted {
            double* rate;
            Interval* interval;
            std::function<double(Outcome)> value;
        };
        // A frame counts by its share of wrong bits: 3 wrong of 8 is 0.375.
        const auto bit_error_value = [data_bits](Outcome o) { return o.wrong_bits / static_cast<double>(data_bits); };
        // The largest weight of a failing frame bounds the mean where few fail.
        const double log_most_weight = draws_flips(channel.kind, decoder)
                                           ? BscImportance(code, decoder, row.p, bias).log_most_failing_weight()
                                           : INFINITY;
        // The loop needs somewhere to put this interval, but it is dropped afterwards; the row
        // receives the rate alone.
        Interval detected_byte{};
        const Weighted rates[] = {{&row.word_rate, &row.word, word_error_value},
                                  {&row.byte_rate, &row.byte, byte_error_value},
                                  {&row.bit_rate, &row.bit, bit_error_value},
                                  {&row.detected_rate, &row.detected, detected_value},
                                  {&row.detected_byte_rate, &detected_byte, detected_byte_value},
                                  {&row.miscorrected_rate, &row.miscorrected, miscorrected_value}};
        for (const Weighted& weighted : rates) {
            Estimate estimate = weighted_estimate(c, weighted.value, alpha, log_most_weight);
            *weighted.rate = estimate.value;
            *weighted.interval = estimate.interval;
        }
    }
    if (has_exact(decoder)) {
        // Where exact rates exist, the interval must contain the exact value. The byte check is
        // limited to the program's decoder, in step with checked_intervals.
        const ExactRates& exact = figures.exact[decoder];
        if (!row.word.holds(exact.word)) row.outside.push_back("word");
        if (decoder == PROGRAM && !row.byte.holds(exact.byte)) row.outside.push_back("byte");
        if (!row.bit.holds(exact.bit)) row.outside.push_back("bit");
        if (decoder == PROGRAM) {
            if (!row.detected.holds(exact.detected)) row.outside.push_back("detected");
            // The counts tell no undetected word from a miscorrected one.
            if (!row.miscorrected.holds(exact.miscorrected + exact.undetected)) row.outside.push_back("miscorrected");
        }
    } else if (decoder == MAXIMUM_LIKELIHOOD) {
        // The true rate is known only to lie between the bounds, so overlap is enough. With bounds
        // 1e-3 and 2e-3, an interval 1.9e-3..2.4e-3 passes and 2.1e-3..2.4e-3 is a miss.
        if (row.word.high < figures.de_caen_word || row.word.low > figures.union_word) row.outside.push_back("word");
        if (row.bit.high < figures.de_caen_word / data_bits || row.bit.low > figures.union_bit)
            row.outside.push_back("bit");
    } else {  // any decoder of this code: above the lower bounds
        // Both lower bounds hold, so the larger is the stricter test. No upper bound is applied,
        // since a decoder short of maximum likelihood may exceed the union bound.
        const double least = std::max(figures.de_caen_word, figures.sphere_packing_word);
        if (row.word.high < least) row.outside.push_back("word");
        if (row.bit.high < least / data_bits) row.outside.push_back("bit");
    }
    return row;
}

std::string wrapped(const std::string& text, unsigned columns) {
    std::string out, line;
    size_t start = 0;
    // The equality lets a final newline open one more, empty paragraph, which ends the loop with
    // that newline kept. Empty text passes once and stays empty.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        line.clear();
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            // The 1 is the space that would join the word. A word wider than the limit gets a line
            // of its own and is not split, as the line is empty when it is placed.
            if (!line.empty() && line.size() + 1 + word.size() > columns) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            if (space == std::string::npos) break;
            at = space + 1;
        }
        out += line;
        if (end == std::string::npos) break;
        out += "\n";
        start = end + 1;
    }
    return out;
}

namespace {

// A measured row's cells: decoder, word rate, interval, reference, the
// same for bits, verdict.
using TableLine = std::array<std::string, 8>;

// A point's lines, each column as wide as its widest cell and at least as
// wide as usual, one space apart: at most 100 columns with three-digit
// exponents too.
std::string table_text(const std::vector<TableLine>& lines) {
    // The least widths sum to 80; with two of indent, seven gaps and a verdict of seven letters, a
    // line of usual cells takes 96 columns.
    const size_t least_width[7] = {8, 8, 19, 9, 8, 19, 9};
    size_t width[7];
    for (size_t column = 0; column < 7; ++column) {
        width[column] = least_width[column];
        for (const TableLine& line : lines) width[column] = std::max(width[column], line[column].size());
    }
    std::string text;
    for (const TableLine& line : lines) {
        std::string row = "  ";
        for (size_t column = 0; column < 7; ++column)
            row += line[column] + std::string(width[column] - line[column].size() + 1, ' ');
        // The last cell is not padded. Blanks at the end are then removed, as the detected and
        // miscorrected lines have empty cells there.
        row += line[7];
        while (row.back() == ' ') row.pop_back();
        text += row + "\n";
    }
    return text;
}

// The hard decisions' flip probabilities at an AWGN point.
std::string hard_decisions_line(const Point& point) {
    // A BSC point needs no such line, its label already giving the probability.
    if (point.kind == ChannelKind::BSC) return "";
    return format("  hard decisions: p = %.2e a code bit, %.2e a bare bit\n", point.coded_flip, point.uncoded_flip);
}

// The values mean something only where `bounds` is set; both callers test it first.
std::string bounds_lines(const PointFigures& f) {
    return format("  bounds    maximum likelihood: word %s (de Caen) to %s (union); bit at most %s\n",
                  short_rate(f.de_caen_word).c_str(), short_rate(f.union_word).c_str(), short_rate(f.union_bit).c_str()) +
           format("            any (%u,%u) code and decoder: word at least %s (sphere packing, Shannon 1959)\n",
                  f.code->word_bits(), f.code->data_bits(), short_rate(f.sphere_packing_word).c_str());
}

}  // namespace

std::string text_table(const std::vector<Row>& rows, const std::vector<PointFigures>& figures,
                       double family_confidence, unsigned intervals) {
    // The allowed error is divided evenly over the checked intervals: 95 % over 20 of them puts
    // each at 100 x (1 - 0.05 / 20) = 99.75 %. This holds however the intervals depend on each
    // other. A count of 0 is divided by as 1.
    std::string text = wrapped(
        format("Measured beside exact figures and bounds. Intervals: Clopper-Pearson for counts of frames, "
               "from the frames by their count of wrong bits for bits, normal from the weighted spread under "
               "importance sampling (from 0 where fewer than 10 frames fail); each at %.4f %%, so that all %u "
               "checked hold together with %.4g %% confidence.",
               100.0 * (1.0 - (1.0 - family_confidence) / (intervals == 0 ? 1 : intervals)), intervals,
               100.0 * family_confidence),
        100) + "\n";
    std::vector<std::string> misses;
    unsigned censored_points = 0, points = 0;
    // The measured rows come point by point, each point's decoders in the
    // table's order.
    size_t next = 0;
    for (const PointFigures& f : figures) {
        const unsigned decoders = decoders_over(f.point.kind);
        // The decoders are a bit mask, so its ones are the number of rows this point owns.
        const size_t count = static_cast<size_t>(__builtin_popcount(decoders));
        // Stops when the rows run out within a point, so that the loop over the point's rows
        // cannot read past the end.
        if (next + count > rows.size()) break;
        // Frames, method and censoring belong to the whole point, so its first row speaks for the
        // others.
        const Row& first = rows[next];
        ++points;
        censored_points += first.censored;
        text += "\n" + point_label(f.point) + ": " + grouped(first.frames) + " " +
                plural(first.frames, "frame", "frames") +
                (first.method == Method::IMPORTANCE_SAMPLING ? " for each decoder, importance sampling" : "") +
                (first.censored ? ", censored" : "") + "\n" + hard_decisions_line(f.point);
        // The headings are a line like the rest, so they take part in the column widths.
        std::vector<TableLine> lines = {
            {"decoder", "word", "interval", "reference", "bit", "interval", "reference", "verdict"}};
        for (size_t k = next; k < next + count; ++k) {
            const Row& row = rows[k];
            const unsigned d = static_cast<unsigned>(row.decoder);
            const bool exact = has_exact(d);
            const std::string verdict = row.outside.empty() ? "ok" : "OUTSIDE";
            lines.push_back({DECODERS[d].name, short_rate(row.word_rate), interval_text(row.word),
                             exact ? short_rate(f.exact[d].word) : "bounds", short_rate(row.bit_rate),
                             interval_text(row.bit), exact ? short_rate(f.exact[d].bit) : "bounds", verdict});
            // Two more lines split the program's word errors. They carry no verdict of their own;
            // a miss in either shows in the decoder's line above and by name at the end.
            if (d == PROGRAM) {
                lines.push_back({"detected", short_rate(row.detected_rate), interval_text(row.detected),
                                 short_rate(f.exact[d].detected), "", "", "", ""});
                // The reference adds the undetected rate, in agreement with the check in
                // measured_row, which compares the same sum.
                lines.push_back({"miscorr.", short_rate(row.miscorrected_rate), interval_text(row.miscorrected),
                                 short_rate(f.exact[d].miscorrected + f.exact[d].undetected), "", "", "", ""});
            }
            if (!row.outside.empty()) {
                std::string names;
                for (const std::string& name : row.outside) names += (names.empty() ? "" : ", ") + name;
                // Collected for the end of the report, where the misses stand together after the
                // tables.
                misses.push_back(point_label(f.point) + ", " + DECODERS[d].name + ": " + names);
            }
        }
        text += table_text(lines);
        // Moves on by the full count, which keeps rows and figures in step for the next point.
        next += count;
        if (f.bounds) text += bounds_lines(f);
    }
    text += "\n(detected: the program's word errors left as received; miscorr.: decoded to another codeword,\n"
            "the undetected words, received as one, among them.\n"
            "The references of soft decoders are the bounds: maximum likelihood within de Caen's and the union\n"
            "bound, Chase-2 above de Caen's and the sphere-packing bound.)\n";
    if (censored_points > 0)
        text += wrapped((points == 1 ? std::string("Censored: the point stopped at a cap before every decoder had "
                                                   "its word errors; its intervals hold all the same.")
                                     : format("Censored: %u of the %u points stopped at a cap before every decoder "
                                              "had its word errors; their intervals hold all the same.",
                                              censored_points, points)) +
                            " --max-seconds and --max-frames count longer; --method is reaches rates below what "
                            "counting can.",
                        100) +
                "\n";
    for (const std::string& miss : misses) text += "OUTSIDE its interval: " + miss + "\n";
    return text;
}

std::string code_title(const MeasuredCode& code) {
    const codes::LinearCodeTables& linear = code.linear;
    std::string title = format("the (%u,%u,%u) code", linear.length(), linear.dimension(), linear.distance());
    // The program's code goes by its parameters alone; another code adds its name and description,
    // or its rows when no named code matches.
    if (code.program()) return title;
    for (unsigned k = 0; k < codes::NAMED_CODE_COUNT; ++k)
        if (code.name() == codes::NAMED_CODES[k].name)
            return title + " " + code.name() + " (" + codes::NAMED_CODES[k].description + ")";
    return title + " of rows " + code.name();
}

std::string rate_text(const MeasuredCode& code) {
    unsigned k = code.data_bits(), n = code.word_bits();
    // Tries divisors from the largest down, so the first that fits is the greatest common one and
    // the search can stop: 8 of 16 is divided by 8 and gives 1/2.
    for (unsigned divisor = k; divisor > 1; --divisor)
        if (k % divisor == 0 && n % divisor == 0) {
            k /= divisor;
            n /= divisor;
            break;
        }
    // A rate of 1 is written without a fraction.
    return k == n ? "1" : std::to_string(k) + "/" + std::to_string(n);
}

std::string exact_report(const MeasuredCode& code, const ExactTables& exact, const std::vector<PointFigures>& figures) {
    const unsigned n = code.word_bits(), k = code.data_bits(), t = code.linear.corrects();
    // The shift needs fewer than 32 data bits.
    const uint32_t syndromes = code.linear.syndromes(), codewords = 1u << k;
    std::string weights = "Codewords of each weight:";
    for (unsigned w = 0; w <= n; ++w)
        if (exact.codewords_of_weight[w] != 0) weights += format(" %u of weight %u,", exact.codewords_of_weight[w], w);
    // Entries end in a comma, and the zero word guarantees at least one, so the last character can
    // be turned into the full stop. The leaders below end the same way, the zero syndrome's leader
    // having weight 0.
    weights.back() = '.';
    std::string leaders =
        "Coset leaders of the " + grouped(syndromes) + (syndromes == 1 ? " syndrome:" : " syndromes:");
    for (unsigned w = 0; w <= n; ++w)
        if (exact.cosets_of_leader_weight[w] != 0)
            leaders += format(" %u of weight %u,", exact.cosets_of_leader_weight[w], w);
    leaders.back() = '.';
    std::string text = wrapped(weights, 100) + "\n" + wrapped(leaders, 100) + "\n";
    if (code.program())
        text += format(
            "The program's decoder lists %u syndromes (0 and the errors of one or two bits) and\n"
            "leaves the words of the other %u as received (detected).\n",
            exact.listed_syndromes, syndromes - exact.listed_syndromes);
    else
        text += wrapped(format("The program's rule, a syndrome decoder of t = %u, lists %u %s (%s) and leaves the "
                               "words of the other %u as received (detected).",
                               t, exact.listed_syndromes, exact.listed_syndromes == 1 ? "syndrome" : "syndromes",
                               t == 0   ? "0 alone"
                               : t == 1 ? "0 and the errors of one bit"
                                        : format("0 and the errors of up to %u bits", t).c_str(),
                               syndromes - exact.listed_syndromes),
                        100) +
                "\n";
    // The answer is read from the tables, so "NO" is a possible output and would mean that the
    // figures for the zero word do not speak for the other codewords.
    text += format("The outcome is the same for every one of the %s codewords sent: %s.\n\n",
                   grouped(codewords).c_str(), exact.same_for_every_codeword ? "yes" : "NO");

    const DecoderOutcome& program = exact.by_decoder[PROGRAM];
    text += format("%s, by error weight (all %s error patterns):\n",
                   code.program() ? "Program decoder" : "Syndrome decoder (the program's rule)",
                   grouped(uint64_t{1} << n).c_str());
    text += format("%6s %9s %10s %9s %11s %13s %11s %16s\n", "weight", "patterns", "corrected", "detected",
                   "right data", "miscorrected", "undetected", "wrong data bits");
    for (unsigned w = 0; w <= n; ++w) {
        const WeightOutcome& o = program.by_weight[w];
        // Field widths repeat those of the heading above; a change to one needs the same change in
        // the other.
        text += format("%6u %9u %10u %9u %11u %13u %11u %16llu\n", w, o.patterns, o.corrected, o.detected,
                       o.detected_right_data, o.miscorrected, o.undetected,
                       static_cast<unsigned long long>(o.wrong_data_bits));
    }
    text += code.program() ? "\nComplete decoder (nearest codeword; of tied leaders the highest 16-bit pattern,\n"
                             "which flips parity bits before data bits), by error weight:\n"
                           : format("\nComplete decoder (nearest codeword; of tied leaders the highest %u-bit "
                                    "pattern), by error weight:\n",
                                    n);
    // No detected columns here: this decoder settles on a codeword instead of leaving a word as
    // received.
    text += format("%6s %9s %10s %13s %11s %16s\n", "weight", "patterns", "corrected", "miscorrected", "undetected",
                   "wrong data bits");
    for (unsigned w = 0; w <= n; ++w) {
        const WeightOutcome& o = exact.by_decoder[COMPLETE].by_weight[w];
        text += format("%6u %9u %10u %13u %11u %16llu\n", w, o.patterns, o.corrected, o.miscorrected, o.undetected,
                       static_cast<unsigned long long>(o.wrong_data_bits));
    }
    text += "(undetected: the flips form a codeword, so another codeword is received and passed on.)\n";

    text += code.program()
                ? "\nExact error rates (sums over w of count x p^w (1-p)^(n-w)); detected: left as received;\n"
                  "data wrong: of those, with a wrong data byte; byte = that + miscorrected + undetected.\n"
                : "\nExact error rates (sums over w of count x p^w (1-p)^(n-w)); detected: left as received;\n"
                  "data wrong: of those, with wrong data; byte (the k data bits) = that + miscorrected +\n"
                  "undetected.\n";
    for (const PointFigures& f : figures) {
        text += "\n" + point_label(f.point) + "\n" + hard_decisions_line(f.point);
        text += format("  %-9s %-10s %-10s %-10s %-10s %-10s %-10s %s\n", "decoder", "word", "byte", "detected",
                       "data wrong", "miscorr.", "undetected", "bit");
        for (unsigned d = 0; d < DECODER_COUNT; ++d) {
            if (!has_exact(d)) continue;
            const ExactRates& r = f.exact[d];
            // Only the program's rule leaves words as received, and bare bits have no code to
            // miscorrect. Such cells show "-", which keeps them apart from a rate of 0.
            const bool detects = d == PROGRAM, coded = !DECODERS[d].bare;
            // The strings made by format live until the whole call ends, so their c_str pointers
            // stay valid while it reads them.
            text += format("  %-9s %-10.3e %-10.3e %-10s %-10s %-10s %-10s %.3e\n", DECODERS[d].name, r.word, r.byte,
                           detects ? format("%.3e", r.detected).c_str() : "-",
                           detects ? format("%.3e", r.detected_byte).c_str() : "-",
                           coded ? format("%.3e", r.miscorrected).c_str() : "-",
                           coded ? format("%.3e", r.undetected).c_str() : "-", r.bit);
        }
        text += format("  complete's bit error rate over every choice among tied leaders: %.3e..%.3e\n",
                       f.complete_bit_range.low, f.complete_bit_range.high);
        if (f.bounds) text += bounds_lines(f);
    }
    return text;
}

namespace {

// Ten significant digits, against three in short_rate, for readers that compute further with the
// value.
std::string tsv_number(double value) { return format("%.9e", value); }
std::string tsv_count(uint64_t value) { return format("%llu", static_cast<unsigned long long>(value)); }

// The cells of a row after its decoder's name, by kind of row.
void exact_cells(const Row& row, bool detection, bool miscorrection, std::vector<std::string>& cells) {
    // The heading names 35 columns, of which tsv_table writes the first seven. Each of the three
    // cell functions must therefore append exactly 28, empty ones included, or later values slide
    // under the wrong name. This first one is the frame count, which exact rows lack.
    cells.push_back("");
    cells.push_back(tsv_number(row.exact.word));
    cells.push_back(tsv_number(row.exact.byte));
    cells.push_back(tsv_number(row.exact.bit));
    cells.push_back(detection ? tsv_number(row.exact.detected) : "");
    cells.push_back(detection ? tsv_number(row.exact.detected_byte) : "");
    cells.push_back(miscorrection ? tsv_number(row.exact.miscorrected) : "");
    const bool tie = row.decoder == COMPLETE;
    cells.push_back(tie ? tsv_number(row.complete_bit_range.low) : "");
    cells.push_back(tie ? tsv_number(row.complete_bit_range.high) : "");
    // Eighteen blanks: six counts, ten interval ends, the censored mark and the verdict.
    cells.resize(cells.size() + 18);
    cells.push_back(miscorrection ? tsv_number(row.exact.undetected) : "");
}

void bound_or_limit_cells(const Row& row, std::vector<std::string>& cells) {
    const bool bound = row.kind == RowKind::BOUND;
    cells.push_back("");
    cells.push_back(tsv_number(row.exact.word));
    cells.push_back("");
    cells.push_back(bound ? tsv_number(row.exact.bit) : "");
    // Eleven blanks, from the detected rate through the miscorrected count, bring the next cell to
    // the lower word limit.
    cells.resize(cells.size() + 11);
    // A limit is itself a lower bound, so its figure stands both as the word rate and here; a
    // bound row shows its union bound as the rate and the de Caen bound here.
    cells.push_back(tsv_number(bound ? row.word_lower_bound : row.exact.word));
    cells.push_back(bound ? tsv_number(row.exact.word) : "");
    cells.push_back("");
    cells.push_back("");
    cells.push_back(bound ? tsv_number(row.bit_lower_bound) : "");
    cells.push_back(bound ? tsv_number(row.exact.bit) : "");
    // Seven blanks close the row: four ends of the detected and miscorrected intervals, the
    // censored mark, the verdict and the undetected rate.
    cells.resize(cells.size() + 7);
}

void measured_cells(const Row& row, bool detection, bool miscorrection, std::vector<std::string>& cells) {
    const DecoderCounts& c = row.counts;
    cells.push_back(tsv_count(row.frames));
    cells.push_back(tsv_number(row.word_rate));
    cells.push_back(tsv_number(row.byte_rate));
    cells.push_back(tsv_number(row.bit_rate));
    cells.push_back(detection ? tsv_number(row.detected_rate) : "");
    cells.push_back(detection ? tsv_number(row.detected_byte_rate) : "");
    cells.push_back(miscorrection ? tsv_number(row.miscorrected_rate) : "");
    // This blank and the next are the range over tied leaders, which belongs to exact rows.
    cells.push_back("");
    cells.push_back("");
    cells.push_back(tsv_count(c.word_errors()));
    cells.push_back(tsv_count(c.byte_errors()));
    cells.push_back(tsv_count(c.bit_errors()));
    cells.push_back(detection ? tsv_count(c.detected()) : "");
    cells.push_back(detection ? tsv_count(c.detected_byte_errors()) : "");
    cells.push_back(miscorrection ? tsv_count(c.miscorrected()) : "");
    // Lower end before upper, for word, byte and bit in turn, as the heading has them.
    for (const Interval* interval : {&row.word, &row.byte, &row.bit}) {
        cells.push_back(tsv_number(interval->low));
        cells.push_back(tsv_number(interval->high));
    }
    cells.push_back(detection ? tsv_number(row.detected.low) : "");
    cells.push_back(detection ? tsv_number(row.detected.high) : "");
    cells.push_back(miscorrection ? tsv_number(row.miscorrected.low) : "");
    cells.push_back(miscorrection ? tsv_number(row.miscorrected.high) : "");
    cells.push_back(row.censored ? "yes" : "no");
    // A row that misses in word and bit reads "outside:word,bit", which keeps the verdict in one
    // cell.
    std::string verdict = row.outside.empty() ? "ok" : "outside:";
    for (size_t k = 0; k < row.outside.size(); ++k) verdict += (k == 0 ? "" : ",") + row.outside[k];
    cells.push_back(verdict);
    cells.push_back("");  // the counts tell no undetected word from a miscorrected one
}

}  // namespace

std::string tsv_table(const std::vector<Row>& rows) {
    std::string text =
        "code\tkind\tmethod\tchannel\tp\tebn0_db\tdecoder\tframes\tword_error_rate\tbyte_error_rate\tbit_error_rate"
        "\tdetected_rate\tdetected_byte_error_rate\tmiscorrected_rate\tbit_error_rate_tie_low\tbit_error_rate_tie_high"
        "\tword_errors\tbyte_errors\tbit_errors\tdetected\tdetected_byte_errors\tmiscorrected"
        "\tword_error_low\tword_error_high\tbyte_error_low\tbyte_error_high\tbit_error_low\tbit_error_high"
        "\tdetected_low\tdetected_high\tmiscorrected_low\tmiscorrected_high\tcensored\tverdict\tundetected_rate\n";
    // Indexed by the number of the RowKind, so the order here has to follow the enumeration.
    const char* const kinds[] = {"exact", "measured", "bound", "limit"};
    for (const Row& row : rows) {
        const bool detection = row.decoder == PROGRAM;
        // The sign is tested first because the limit row's decoder is no index into DECODERS.
        const bool miscorrection = row.decoder >= 0 && !DECODERS[row.decoder].bare;
        std::vector<std::string> cells;
        cells.push_back(row.code);
        cells.push_back(kinds[static_cast<int>(row.kind)]);
        cells.push_back(row.kind == RowKind::MEASURED ? method_name(row.method) : "");
        cells.push_back(channel_name(row.point.kind));
        cells.push_back(shortest_decimal(row.p));
        cells.push_back(row.point.kind == ChannelKind::AWGN ? shortest_decimal(row.point.ebn0_db) : "");
        cells.push_back(row_decoder_name(row));
        if (row.kind == RowKind::EXACT) exact_cells(row, detection, miscorrection, cells);
        else if (row.kind == RowKind::BOUND || row.kind == RowKind::LIMIT) bound_or_limit_cells(row, cells);
        else measured_cells(row, detection, miscorrection, cells);
        // Tabs go between cells and not after the last, so trailing empty cells still count as
        // columns.
        for (size_t k = 0; k < cells.size(); ++k) text += (k == 0 ? "" : "\t") + cells[k];
        text += '\n';
    }
    return text;
}

}  // namespace lab
