// The lab's results as rows: exact figures, bounds and limits, and
// measured rates with their intervals and verdicts, one row per point and
// decoder (and code); and the three ways of writing them: a readable text
// of at most 100 columns, TSV with every figure, and the exact tables of
// the code.
// Nothing here runs the simulation or touches files.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "bounds.h"
#include "counters.h"
#include "exact.h"
#include "simulate.h"
#include "intervals.h"

namespace lab {

struct Point {
    ChannelKind kind;
    double ebn0_db;       // awgn only
    double coded_flip;    // p of each code bit (bsc: as given; awgn: of its hard decision at the code's rate)
    double uncoded_flip;  // p of each bare bit
};
Point bsc_point(double flip_probability);
Point awgn_point(double ebn0_db, double code_rate = CODE_RATE);
// The point for a code of another rate: over AWGN its code bits carry
// R Eb each.
Point point_at_rate(const Point& point, double code_rate);
ChannelSetup channel_of(const Point& point, double code_rate = CODE_RATE);
uint64_t point_key(const Point& point);
std::string point_label(const Point& point);  // "awgn 4 dB", "bsc p=0.01"
std::string grouped(uint64_t value);           // 1234567 as "1,234,567"
const char* channel_name(ChannelKind kind);

// Every figure worked out, not measured, at one point for one code.
struct PointFigures {
    const MeasuredCode* code;
    Point point;                      // at the code's rate
    ExactRates exact[DECODER_COUNT];  // for the decoders with exact figures
    RateRange complete_bit_range;     // the complete decoder's bit error rate over its tie choices
    bool bounds;                      // AWGN: the three below
    double union_word, union_bit, de_caen_word;
    double sphere_packing_word;
};
PointFigures point_figures(const Point& point, const MeasuredCode& code, const ExactTables& exact,
                           const LinearCodeBounds& bounds);

enum class RowKind { EXACT, MEASURED, BOUND, LIMIT };
enum : int { ANY_CODE = -1 };  // the "decoder" of a limit row: every code and decoder

struct Row {
    RowKind kind;
    std::string code;  // its name: "program", "golay-24-12", or the rows as given
    Point point;
    int decoder;  // index into DECODERS, or ANY_CODE
    double p;     // the flip probability of this decoder's bits (of their hard decisions)
    // Exact rows: the rates; bound rows: the union bounds on word and bit;
    // limit rows: the least word error rate.
    ExactRates exact{};
    double word_lower_bound = 0, bit_lower_bound = 0;  // bound rows: de Caen's, and it / k
    RateRange complete_bit_range{0, 0};
    // Measured rows.
    Method method = Method::MONTE_CARLO;
    uint64_t frames = 0;
    DecoderCounts counts;
    bool censored = false;
    double word_rate = 0, byte_rate = 0, bit_rate = 0, detected_rate = 0, detected_byte_rate = 0, miscorrected_rate = 0;
    Interval word{}, byte{}, bit{}, detected{}, miscorrected{};
    std::vector<std::string> outside;  // the rates whose interval misses their reference
};
const char* row_decoder_name(const Row& row);  // "program", ..., "sphere_packing"

// The exact rows of a point (one per decoder with exact figures), then
// over AWGN its bound row (maximum likelihood) and its limit row.
std::vector<Row> figure_rows(const PointFigures& figures);
// The intervals checked for a decoder over a channel: against its exact
// figures (word and bit; the program's byte, detected and miscorrected
// too), or over AWGN against the bounds (maximum likelihood: word and bit
// within de Caen's and the union bound; Chase-2, as any decoder of the
// code: at least de Caen's and the sphere-packing bound).
unsigned checked_intervals(unsigned decoder, ChannelKind kind);
unsigned checked_intervals_at(ChannelKind kind);  // every decoder measured there
// The measured row of a decoder, its intervals at confidence 1 - alpha each.
Row measured_row(const PointFigures& figures, unsigned decoder, Method method, const PointResult& result,
                 double alpha);

// The measured rows grouped by point, each with its references and verdict.
std::string text_table(const std::vector<Row>& measured, const std::vector<PointFigures>& figures,
                       double family_confidence, unsigned intervals);
// Exact figures alone: the code's tables and, by point, every exact rate.
std::string exact_report(const MeasuredCode& code, const ExactTables& exact, const std::vector<PointFigures>& figures);
// "the (16,8,5) code", "the (24,12,8) code golay-24-12 (extended binary
// Golay code)".
std::string code_title(const MeasuredCode& code);
// The code's rate k/n in lowest terms: "1/2", "4/7".
std::string rate_text(const MeasuredCode& code);
// Header and one line per row, of every kind.
std::string tsv_table(const std::vector<Row>& rows);

// A text's lines cut at spaces so that none passes `columns`.
std::string wrapped(const std::string& text, unsigned columns);

}  // namespace lab
