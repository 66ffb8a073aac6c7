// Rows, verdicts and their text and TSV forms; see report.h.
#include "report.h"

#include "numbers.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <algorithm>

namespace lab {

namespace {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

double rate(uint64_t events, uint64_t frames, unsigned per_frame = 1) {
    return frames == 0 ? 0.0 : static_cast<double>(events) / (static_cast<double>(frames) * per_frame);
}

}  // namespace

// 1234567 as "1,234,567".
std::string grouped(uint64_t value) {
    std::string digits = format("%llu", static_cast<unsigned long long>(value)), text;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
        text += digits[k];
    }
    return text;
}

std::string point_label(const Point& point) {
    if (point.kind == ChannelKind::awgn) return "awgn " + shortest_decimal(point.ebn0_db) + " dB";
    return "bsc p=" + shortest_decimal(point.coded_flip);
}

Point bsc_point(double flip_probability) { return {ChannelKind::bsc, 0.0, flip_probability, flip_probability}; }

Point awgn_point(double ebn0_db) {
    return {ChannelKind::awgn, ebn0_db, hard_decision_flip(ebn0_db, CODE_RATE), hard_decision_flip(ebn0_db, 1.0)};
}

const char* decoder_name(Decoder decoder) {
    switch (decoder) {
        case Decoder::program: return "program";
        case Decoder::complete: return "complete";
        case Decoder::uncoded: break;
    }
    return "uncoded";
}

const char* channel_name(ChannelKind kind) { return kind == ChannelKind::bsc ? "bsc" : "awgn"; }

namespace {
// The width of the point column: its title, or the longest label.
int longest_label(const std::vector<Row>& rows) {
    size_t width = 5;
    for (const Row& row : rows) width = std::max(width, point_label(row.point).size());
    return static_cast<int>(width);
}
}  // namespace

bool has_detection(Decoder decoder) { return decoder == Decoder::program; }
bool has_miscorrection(Decoder decoder) { return decoder != Decoder::uncoded; }

std::vector<Row> exact_rows(const Point& point, const CodeTables& tables, const ExactTables& exact) {
    std::vector<Row> rows(3);
    rows[0].decoder = Decoder::program;
    rows[0].p = point.coded_flip;
    rows[0].exact = decoder_rates(exact.program, point.coded_flip);
    rows[1].decoder = Decoder::complete;
    rows[1].p = point.coded_flip;
    rows[1].exact = decoder_rates(exact.complete, point.coded_flip);
    rows[1].complete_bit_range = complete_bit_error_range(tables, point.coded_flip);
    rows[2].decoder = Decoder::uncoded;
    rows[2].p = point.uncoded_flip;
    rows[2].exact = uncoded_rates(point.uncoded_flip);
    for (Row& row : rows) row.point = point;
    return rows;
}

Row measured_row(const Row& exact, const PointResult& result, double interval_alpha) {
    Row row = exact;
    row.measured = true;
    row.frames = result.counts.frames;
    row.censored = result.censored();
    row.counts = row.decoder == Decoder::program    ? result.counts.program
                 : row.decoder == Decoder::complete ? result.counts.complete
                                                    : result.counts.uncoded;
    const DecoderCounts& c = row.counts;
    const uint64_t n = row.frames;
    row.word = clopper_pearson(c.word_errors, n, interval_alpha);
    row.byte = clopper_pearson(c.byte_errors(), n, interval_alpha);
    row.bit = per_frame_count_interval(c.frames_by_wrong_bits, DATA_BITS, interval_alpha);
    row.detected = clopper_pearson(c.detected, n, interval_alpha);
    row.miscorrected = clopper_pearson(c.miscorrected, n, interval_alpha);
    if (!row.word.holds(exact.exact.word)) row.outside.push_back("word");
    if (row.decoder == Decoder::program && !row.byte.holds(exact.exact.byte)) row.outside.push_back("byte");
    if (!row.bit.holds(exact.exact.bit)) row.outside.push_back("bit");
    if (has_detection(row.decoder)) {
        if (!row.detected.holds(exact.exact.detected)) row.outside.push_back("detected");
        if (!row.miscorrected.holds(exact.exact.miscorrected)) row.outside.push_back("miscorrected");
    }
    return row;
}

std::string text_table(const std::vector<Row>& rows, double family_confidence, unsigned intervals) {
    const int label_width = longest_label(rows);
    std::string text = format(
        "Measured beside exact. Intervals: Clopper-Pearson for frames, per-frame variance for bits;\n"
        "each at %.4f %%, so that all %u hold together with %.4g %% confidence.\n\n",
        100.0 * (1.0 - (1.0 - family_confidence) / (intervals == 0 ? 1 : intervals)), intervals,
        100.0 * family_confidence);
    text += format("%-*s %-9s %9s %15s  %-10s %-10s %-21s  %-10s %-10s %-21s  %s\n", label_width, "point", "decoder", "p",
                   "frames", "word rate", "exact", "interval", "bit rate", "exact", "interval", "verdict");
    for (const Row& row : rows) {
        std::string verdict = row.outside.empty() ? "ok" : "OUTSIDE:";
        for (const std::string& name : row.outside) verdict += " " + name;
        if (row.censored) verdict += " (censored)";
        text += format("%-*s %-9s %9.3e %15s  %-10.3e %-10.3e [%.3e,%.3e]  %-10.3e %-10.3e [%.3e,%.3e]  %s\n",
                       label_width, point_label(row.point).c_str(), decoder_name(row.decoder), row.p, grouped(row.frames).c_str(),
                       rate(row.counts.word_errors, row.frames), row.exact.word, row.word.low, row.word.high,
                       rate(row.counts.bit_errors(), row.frames, DATA_BITS), row.exact.bit, row.bit.low, row.bit.high,
                       verdict.c_str());
    }
    text += "\nThe program decoder's word errors, split: left as received (detected) or turned into another codeword:\n";
    text += format("%-*s %13s %-10s %-10s %-21s  %13s %-10s %-10s %s\n", label_width, "point", "detected", "rate", "exact",
                   "interval", "miscorrected", "rate", "exact", "interval");
    for (const Row& row : rows) {
        if (row.decoder != Decoder::program) continue;
        text += format("%-*s %13s %-10.3e %-10.3e [%.3e,%.3e]  %13s %-10.3e %-10.3e [%.3e,%.3e]\n",
                       label_width, point_label(row.point).c_str(), grouped(row.counts.detected).c_str(),
                       rate(row.counts.detected, row.frames), row.exact.detected, row.detected.low, row.detected.high,
                       grouped(row.counts.miscorrected).c_str(), rate(row.counts.miscorrected, row.frames),
                       row.exact.miscorrected, row.miscorrected.low, row.miscorrected.high);
    }
    return text;
}

std::string exact_report(const ExactTables& exact, const std::vector<Row>& rows) {
    const int label_width = longest_label(rows);
    std::string text = "Codewords of each weight:";
    for (unsigned w = 0; w <= WORD_BITS; ++w)
        if (exact.codewords_of_weight[w] != 0) text += format(" %u of weight %u,", exact.codewords_of_weight[w], w);
    text.back() = '\n';
    text += "Coset leaders of the 256 syndromes:";
    for (unsigned w = 0; w <= WORD_BITS; ++w)
        if (exact.cosets_of_leader_weight[w] != 0)
            text += format(" %u of weight %u,", exact.cosets_of_leader_weight[w], w);
    text.back() = '\n';
    text += format(
        "The program's decoder lists %u syndromes (0 and the errors of one or two bits) and\n"
        "leaves the words of the other %u as received (detected).\n",
        exact.listed_syndromes, SYNDROMES - exact.listed_syndromes);
    text += format("The outcome is the same for every one of the 256 codewords sent: %s.\n\n",
                   exact.same_for_every_codeword ? "yes" : "NO");

    text += "Program decoder, by error weight (all 65,536 error patterns):\n";
    text += format("%6s %9s %10s %9s %11s %13s %16s\n", "weight", "patterns", "corrected", "detected", "right data",
                   "miscorrected", "wrong data bits");
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        const WeightOutcome& o = exact.program.by_weight[w];
        text += format("%6u %9u %10u %9u %11u %13u %16llu\n", w, o.patterns, o.corrected, o.detected,
                       o.detected_right_data, o.miscorrected, static_cast<unsigned long long>(o.wrong_data_bits));
    }
    text += "\nComplete decoder (nearest codeword; of tied leaders the highest 16-bit pattern,\nwhich flips parity bits before data bits), by error weight:\n";
    text += format("%6s %9s %10s %13s %16s\n", "weight", "patterns", "corrected", "miscorrected", "wrong data bits");
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        const WeightOutcome& o = exact.complete.by_weight[w];
        text += format("%6u %9u %10u %13u %16llu\n", w, o.patterns, o.corrected, o.miscorrected,
                       static_cast<unsigned long long>(o.wrong_data_bits));
    }

    text += "\nExact error rates (sums over w of count x p^w (1-p)^(16-w)):\n";
    text += "(detected: left as received; of those, data wrong: with a wrong data byte; byte = that + miscorrected)\n";
    text += format("%-*s %-9s %10s  %-10s %-10s %-10s %-11s %-10s %-10s  %s\n", label_width, "point", "decoder", "p", "word",
                   "byte", "detected", "data wrong", "miscorr.", "bit", "bit, over all tie choices");
    for (const Row& row : rows) {
        std::string detected = has_detection(row.decoder) ? format("%.4e", row.exact.detected) : "-";
        std::string detected_byte = has_detection(row.decoder) ? format("%.4e", row.exact.detected_byte) : "-";
        std::string miscorrected = has_miscorrection(row.decoder) ? format("%.4e", row.exact.miscorrected) : "-";
        std::string range = row.decoder == Decoder::complete
                                ? format("%.4e to %.4e", row.complete_bit_range.low, row.complete_bit_range.high)
                                : "";
        text += format("%-*s %-9s %10.4e  %-10.4e %-10.4e %-10s %-11s %-10s %-10.4e  %s\n",
                       label_width, point_label(row.point).c_str(), decoder_name(row.decoder), row.p, row.exact.word, row.exact.byte,
                       detected.c_str(), detected_byte.c_str(), miscorrected.c_str(), row.exact.bit, range.c_str());
    }
    return text;
}

std::string tsv_table(const std::vector<Row>& rows) {
    std::string text =
        "kind\tchannel\tp\tebn0_db\tdecoder\tframes\tword_error_rate\tbyte_error_rate\tbit_error_rate"
        "\tdetected_rate\tdetected_byte_error_rate\tmiscorrected_rate\tbit_error_rate_tie_low\tbit_error_rate_tie_high"
        "\tword_errors\tbyte_errors\tbit_errors\tdetected\tdetected_byte_errors\tmiscorrected"
        "\tword_error_low\tword_error_high\tbyte_error_low\tbyte_error_high\tbit_error_low\tbit_error_high"
        "\tdetected_low\tdetected_high\tmiscorrected_low\tmiscorrected_high\tcensored\tverdict\n";
    auto number = [](double value) { return format("%.9e", value); };
    auto count = [](uint64_t value) { return format("%llu", static_cast<unsigned long long>(value)); };
    for (const Row& row : rows) {
        const bool detection = has_detection(row.decoder), miscorrection = has_miscorrection(row.decoder);
        std::vector<std::string> cells;
        cells.push_back(row.measured ? "measured" : "exact");
        cells.push_back(channel_name(row.point.kind));
        cells.push_back(shortest_decimal(row.p));
        cells.push_back(row.point.kind == ChannelKind::awgn ? shortest_decimal(row.point.ebn0_db) : "");
        cells.push_back(decoder_name(row.decoder));
        const uint64_t n = row.frames;
        const DecoderCounts& c = row.counts;
        if (!row.measured) {
            cells.push_back("");
            cells.push_back(number(row.exact.word));
            cells.push_back(number(row.exact.byte));
            cells.push_back(number(row.exact.bit));
            cells.push_back(detection ? number(row.exact.detected) : "");
            cells.push_back(detection ? number(row.exact.detected_byte) : "");
            cells.push_back(miscorrection ? number(row.exact.miscorrected) : "");
            const bool tie = row.decoder == Decoder::complete;
            cells.push_back(tie ? number(row.complete_bit_range.low) : "");
            cells.push_back(tie ? number(row.complete_bit_range.high) : "");
            cells.resize(cells.size() + 18);
        } else {
            cells.push_back(count(n));
            cells.push_back(number(rate(c.word_errors, n)));
            cells.push_back(number(rate(c.byte_errors(), n)));
            cells.push_back(number(rate(c.bit_errors(), n, DATA_BITS)));
            cells.push_back(detection ? number(rate(c.detected, n)) : "");
            cells.push_back(detection ? number(rate(c.detected_byte_errors, n)) : "");
            cells.push_back(miscorrection ? number(rate(c.miscorrected, n)) : "");
            cells.push_back("");
            cells.push_back("");
            cells.push_back(count(c.word_errors));
            cells.push_back(count(c.byte_errors()));
            cells.push_back(count(c.bit_errors()));
            cells.push_back(detection ? count(c.detected) : "");
            cells.push_back(detection ? count(c.detected_byte_errors) : "");
            cells.push_back(miscorrection ? count(c.miscorrected) : "");
            for (const Interval* interval : {&row.word, &row.byte, &row.bit}) {
                cells.push_back(number(interval->low));
                cells.push_back(number(interval->high));
            }
            cells.push_back(detection ? number(row.detected.low) : "");
            cells.push_back(detection ? number(row.detected.high) : "");
            cells.push_back(miscorrection ? number(row.miscorrected.low) : "");
            cells.push_back(miscorrection ? number(row.miscorrected.high) : "");
            cells.push_back(row.censored ? "yes" : "no");
            std::string verdict = row.outside.empty() ? "ok" : "outside:";
            for (size_t k = 0; k < row.outside.size(); ++k) verdict += (k == 0 ? "" : ",") + row.outside[k];
            cells.push_back(verdict);
        }
        for (size_t k = 0; k < cells.size(); ++k) text += (k == 0 ? "" : "\t") + cells[k];
        text += '\n';
    }
    return text;
}

}  // namespace lab
