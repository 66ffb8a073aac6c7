// The channel at one point: its kind and parameters, the rules that give
// them (the noise's deviation from Eb/N0, the flip probability of hard
// decisions) and the tail of the normal law behind those. Over the binary
// symmetric channel a bit flips with the given probability; over AWGN
// each bit is sent as a BPSK symbol of energy 1 (bpsk_modem.h). Leaves out:
// the random streams (tools/common/random_streams.h), the samplers
// (noise_samplers.h), the BSC's flips (bsc_channel.h), and everything
// about codes.
#pragma once

namespace lab {

enum class ChannelKind { BSC, AWGN };

// What the channel does to each bit at one point. Over the binary
// symmetric channel a bit flips with the given probability; over AWGN the
// bit is sent as a BPSK symbol of energy 1, noise of the given standard
// deviation is added, and the sign decides.
struct ChannelSetup {
    ChannelKind kind;
    double coded_flip, uncoded_flip;    // bsc; awgn: of the hard decisions
    double coded_sigma, uncoded_sigma;  // awgn
};
constexpr double CODE_RATE = 0.5;  // the program's code
ChannelSetup bsc_setup(double flip_probability);
// Symbols of energy R Eb: sigma = sqrt(1 / (2 R Eb/N0)), R the code's
// rate (1/2 for the program's) coded, 1 bare.
ChannelSetup awgn_setup(double ebn0_db, double code_rate = CODE_RATE);
double noise_sigma(double ebn0_db, double code_rate);

// Q(x), the upper tail of the standard normal distribution, and its
// logarithm, finite far beyond where Q itself underflows.
double normal_upper_tail(double x);
double log_normal_upper_tail(double x);
// Flip probability of hard-decision BPSK over AWGN: Q(sqrt(2 R Eb/N0)).
double hard_decision_flip(double ebn0_db, double code_rate);

}  // namespace lab
