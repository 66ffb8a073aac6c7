// The lab's results as rows (one per point and decoder, exact or measured),
// the verdict of each measured row against its exact value, and the three
// ways of writing them: a readable text table, TSV, and the exact tables of
// the code. Nothing here runs the simulation or touches files.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "exact.h"
#include "simulate.h"
#include "stats.h"

namespace lab {

struct Point {
    ChannelKind kind;
    double ebn0_db;       // awgn only
    double coded_flip;    // p of each code bit (bsc: as given)
    double uncoded_flip;  // p of each bare bit
};
Point bsc_point(double flip_probability);
Point awgn_point(double ebn0_db);

enum class Decoder { program, complete, uncoded };
const char* decoder_name(Decoder decoder);
std::string point_label(const Point& point);  // "awgn  4.00 dB", "bsc p=1.000e-02"
std::string grouped(uint64_t value);           // 1234567 as "1,234,567"
const char* channel_name(ChannelKind kind);

struct Row {
    Point point;
    Decoder decoder;
    double p = 0;  // the flip probability of this decoder's bits
    ExactRates exact;
    RateRange complete_bit_range{0, 0};  // complete decoder only: over every tie choice
    bool measured = false;
    // Measured rows only.
    uint64_t frames = 0;
    DecoderCounts counts;
    bool censored = false;
    Interval word{}, byte{}, bit{}, detected{}, miscorrected{};
    std::vector<std::string> outside;  // the rates whose interval misses the exact value
};

bool has_detection(Decoder decoder);      // left-as-received words: program decoder
bool has_miscorrection(Decoder decoder);  // wrong codewords: the two decoders

// Intervals checked for one point (all three decoders).
enum : unsigned { CHECKED_INTERVALS_PER_POINT = 9 };

// The exact rows of one point: program, complete, uncoded.
std::vector<Row> exact_rows(const Point& point, const CodeTables& tables, const ExactTables& exact);
// The measured row beside an exact one, its intervals at confidence
// 1 - interval_alpha each.
Row measured_row(const Row& exact, const PointResult& result, double interval_alpha);

std::string text_table(const std::vector<Row>& measured, double family_confidence, unsigned intervals);
// Exact figures alone: the code's tables and one row per point and decoder.
std::string exact_report(const ExactTables& exact, const std::vector<Row>& exact_rows);
// Header and one line per row, exact and measured alike.
std::string tsv_table(const std::vector<Row>& rows);

}  // namespace lab
