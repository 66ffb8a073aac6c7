// The plot that compares small linear codes, and their coding gains. Over
// BPSK and AWGN a word and a bit error rate panel against Eb/N0 (energy
// per message bit, so each code's symbols carry R Eb): each code in a
// colour of its own, its bounded syndrome decoder's exact curves (p of
// the hard decisions from Eb/N0 at that code's rate), soft maximum
// likelihood's union bound (and de Caen's lower bound on the word panel)
// and measured points; the bare BPSK bits on the bit panel; the Shannon
// limits, soft and hard, of each distinct rate. Over the binary symmetric
// channel, panels against p with each code's exact curves and its
// syndrome decoder's measured points. Every line has dashes of its own,
// so that it reads in grey print; rates below 1e-12 are left out. Pure
// functions from data to panels, drawn by svg_document (svg_plot.h), and
// to the gains' text. Leaves out: the sphere-packing bound of each code,
// the complete decoder's and Chase-2's curves and points (the single
// code's plot has them).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "channel.h"
#include "linear_code_lab.h"
#include "report.h"
#include "svg_plot.h"

namespace lab {

// What measured a point: each its own marker shape.
enum class ComparedDecoder { SYNDROME, COMPLETE, SOFT_ML, CHASE2 };

struct ComparedPoint {
    ChannelKind channel;
    double x;  // Eb/N0 in dB over AWGN, p over the binary symmetric channel
    ComparedDecoder decoder;
    double word_rate, word_low, word_high;  // a rate of 0 is drawn as an upper limit at `high`
    double bit_rate, bit_low, bit_high;     // per message bit
};

// The lab's measured rows of one code as points: every decoder but the
// bare bits (the program's decoder being that code's bounded syndrome
// decoder), rows of no frame left out.
std::vector<ComparedPoint> compared_points(const std::vector<Row>& rows);

// One code as the caller built it; the pointers outlive the panels' making.
struct ComparedCode {
    std::string name;
    const LinearCodeTables* tables;
    const WeightOutcome* bounded_by_weight;  // the bounded syndrome decoder's outcomes, weights 0 to n
    const LinearCodeBounds* bounds;
    std::vector<ComparedPoint> measured;
};

// The abscissae of the run, measured or not: a channel has panels when it
// has one here or a measured point.
struct ComparedSpan {
    std::vector<double> ebn0_db, flips;
};

// The panels: AWGN word, AWGN bit, then BSC word, BSC bit, as the span
// and points have them. `family_confidence`: the intervals' joint
// confidence, for the legend.
std::vector<PlotPanel> code_comparison_panels(const std::vector<ComparedCode>& codes, const ComparedSpan& span,
                                              double family_confidence);

// The colour of the code at `index` in the panels (Okabe and Ito's
// palette, in turn).
const char* compared_code_colour(size_t index);

// The coding gain at a bit error rate: the Eb/N0 uncoded BPSK needs
// (Q(sqrt(2 Eb/N0)) = rate: 9.59 dB at 1e-5) less the Eb/N0 a decoder of
// the code needs. NaN where the rate is not reached from -5 to 30 dB, or,
// measured, where no two points with errors lie about it.
struct CodingGain {
    double uncoded_db;
    double hard_db;           // the bounded syndrome decoder's exact bit error rate
    double soft_union_db;     // soft maximum likelihood's union bound: ML gains at least this
    double soft_measured_db;  // the measured soft ML points, interpolated in log rate
};
CodingGain coding_gain(const ComparedCode& code, double bit_error_rate);
// The bit error rate at which the lab compares codes' gains.
constexpr double GAIN_BIT_ERROR_RATE = 1e-5;
// The least Eb/N0 in dB (from -5 to 30) where a falling bit error rate
// curve reaches `rate`, by bisection; NaN if it does not.
double ebn0_for_rate(const std::function<double(double)>& rate_at_ebn0_db, double rate);
// The Eb/N0 in dB where uncoded BPSK, Q(sqrt(2 Eb/N0)), reaches the rate.
double uncoded_ebn0_db(double bit_error_rate);
// A table of the gains, a line a code (at most 100 columns).
std::string coding_gains_text(const std::vector<ComparedCode>& codes, double bit_error_rate);

}  // namespace lab
