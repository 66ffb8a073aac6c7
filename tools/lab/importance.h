// Importance sampling: each decoder's frames drawn from a law aimed at its
// own failures and weighted by the likelihood ratio of the true law to the
// one drawn from, so that rates far below what counting can reach come out
// unbiased, with an interval. A law aimed at one decoder can be badly
// wrong for another while its own interval looks tight, so each decoder
// has its own law and its own frames.
//
// Over the BSC, and over AWGN for the decoders of hard decisions (which
// see only those, each wrong with the probability p of a hard decision),
// the flips are drawn with a raised probability p' (the decoder's least
// failing weight over its bits, (t + 1)/n for the syndrome decoders, 3/16
// for the program's code, and 1/k bare, at most 1/2; or p itself when it
// is higher):
// frame weight
// (p/p')^k ((1-p)/(1-p'))^(n-k) for k flips of n bits. (Noise moved onto
// the boundary would weigh each frame by how far past it the noise fell,
// a spread that grows without end with Eb/N0; the flips alone have none.)
// For the soft decoders the noise comes from an equal mixture of normal
// laws, each moved onto the decision boundary along one failure: every
// set of `weight` positions (Chase-2 fails where t + 1 errors lie outside
// its floor(d/2) least reliable positions: for the program's code three
// outside two, five in all), or the support of every codeword of weight d
// to d + 2 (maximum likelihood, whose errors go to the nearest codewords),
// each in proportion to its term of the union bound, Q(sqrt(w) / sigma),
// so that at high Eb/N0 nearly every frame goes to the nearest (the 24 of
// weight 5 for the program's code). Each code's aims: failure_aim
// (decoders.h).
// With u_i = s_i n_i the noise toward the sign sent, a component moved by
// -a on the set S has, against the true law, the ratio
// exp((-a sum_{i in S} u_i - a^2 |S| / 2) / sigma^2); the weight is one
// over the sum of those ratios, each times its component's probability.
// For every set of w positions, equally likely, that sum is an elementary
// symmetric polynomial of the exp(-a u_i / sigma^2), worked out in n x w
// steps.
#pragma once
#include <stdint.h>

#include <vector>

#include "channel.h"
#include "code_tables.h"
#include "decoders.h"
#include "noise_samplers.h"
#include "tools/common/random_streams.h"

namespace lab {

// How far a decoder's law is moved toward its failures: over the BSC the
// flip probability its frames are drawn with, over AWGN the shift of each
// component (1: onto the boundary). The weights are worked out for the
// `assumed_` values, equal to those drawn with in every run of the lab;
// tests set them apart to show that a wrong weight is caught.
struct ImportanceBias {
    double flip, assumed_flip;
    double shift, assumed_shift;
};
ImportanceBias default_bias(const MeasuredCode& code, unsigned decoder, const ChannelSetup& channel);
// Whether a decoder's frames are drawn as flips of the bits it reads: over
// the BSC, and over AWGN for a decoder of hard decisions, which sees them
// alone, each wrong with p = Q(sqrt(2 R Eb/N0)).
inline bool draws_flips(ChannelKind kind, unsigned decoder) {
    return kind == ChannelKind::BSC || !DECODERS[decoder].soft;
}
// Whether those flips are drawn with the channel's own p (p >= p'): every
// weight is 1 and the frames are counted as by Monte Carlo, with its
// intervals.
inline bool drawn_from_the_channel(ChannelKind kind, unsigned decoder, const ImportanceBias& bias, double p) {
    return draws_flips(kind, decoder) && bias.flip == p && bias.assumed_flip == p;
}

// The mixtures' components that are codeword supports, by decoder.
struct ImportanceAims {
    std::vector<uint32_t> supports[DECODER_COUNT];
};
ImportanceAims importance_aims(const MeasuredCode& code);

// One decoder's frames over the BSC: the log weight of a pattern by its
// number of flips.
class BscImportance {
public:
    BscImportance(const MeasuredCode& code, unsigned decoder, double flip_probability, const ImportanceBias& bias);
    double log_weight(unsigned flips) const { return log_weight_[flips]; }
    // The largest log weight of a pattern the decoder can fail on (of its
    // least failing weight of flips or more).
    double log_most_failing_weight() const { return log_most_failing_weight_; }

private:
    double log_weight_[MOST_WORD_BITS + 1];
    double log_most_failing_weight_;
};

// One decoder's frames over AWGN: draws the noise of a frame from the
// mixture and gives the log of its weight.
class AwgnImportance {
public:
    AwgnImportance(const MeasuredCode& code, unsigned decoder, const ImportanceAims& aims, double sigma,
                   const ImportanceBias& bias);
    // Fills soft[0 .. bits) with the symbols of `sent` plus the noise drawn;
    // returns the hard decisions, and the log weight in `log_weight`.
    uint32_t draw(uint32_t sent, random_streams::RandomBits& random, const NormalNoise& noise, float* soft, double& log_weight) const;

private:
    unsigned bits_, set_size_;
    const std::vector<uint32_t>* supports_;  // or null: every set of set_size_ positions
    std::vector<double> log_probability_, cumulative_;  // of each support
    double sigma_, shift_, assumed_shift_, log_components_;
};

}  // namespace lab
