// The lab's parts for any small linear code (linear_code.h): soft
// maximum likelihood and Chase-2, the exact outcome of every error pattern
// (all 2^n) under the two syndrome decoders, and a run over the binary
// symmetric channel. The bounds of any code: LinearCodeBounds (bounds.h). Plain
// functions and classes; the lab's decoder interface, counters and command
// line are not here.
#pragma once
#include <stdint.h>

#include <vector>

#include "bounds.h"
#include "exact.h"
#include "linear_code.h"

namespace lab {

using codes::LinearCode;
using codes::LinearCodeTables;
using codes::LinearDecoded;
using codes::LEAST_LENGTH;
using codes::MOST_LENGTH;
using codes::MOST_ROWS;

// Soft maximum likelihood over BPSK (0 sent as +1): the codeword of least
// discrepancy, the sum of |r_i| where it differs from the hard decisions
// (the same as largest correlation). Of a few information sets (the
// reductions from positions 0, n/2, n/4 and 3n/4 on, cyclically), the one
// most reliable in sum is taken; a codeword is then its information bits,
// the hard ones with flips F, and its discrepancy the cost of F plus that
// of the redundancy bits it mismatches. F is searched depth first over the
// information positions from the least reliable up, a branch cut as soon
// as its own cost passes the best found, which starts as the complete
// decoder's codeword. Of equal discrepancies, the lowest message.
class SoftMaximumLikelihood {
public:
    explicit SoftMaximumLikelihood(const LinearCodeTables& tables);
    LinearDecoded decode(uint32_t hard, const float* soft) const;

private:
    struct InformationSet {
        uint32_t mask;
        uint8_t information[MOST_ROWS], redundancy[MOST_LENGTH];
        uint32_t rows[MOST_ROWS];                       // systematic rows of this set
        uint32_t redundancy_of_information[MOST_ROWS];  // in this set's syndrome layout
        uint32_t syndrome_part[3][256];
        uint32_t syndrome(uint32_t word) const {
            return syndrome_part[0][word & 0xFF] ^ syndrome_part[1][(word >> 8) & 0xFF] ^ syndrome_part[2][word >> 16];
        }
    };
    const LinearCodeTables& tables_;
    std::vector<InformationSet> sets_;
};

// Chase's second algorithm: the hard decisions with every choice of flips
// on the floor(d/2) least reliable positions (trial b flips the j-th least
// reliable for each bit j of b), each through the bounded decoder; of the
// codewords found, the first of least discrepancy. None found: the word is
// left as received. For the program's code, the lab's Chase-2.
LinearDecoded decode_chase2(const LinearCodeTables& tables, uint32_t hard, const float* soft);

// Exact figures over the binary symmetric channel: every pattern of the
// n bits sent through each syndrome decoder from the zero word (the outcome
// is the same for every codeword sent: both decoders depend on the
// syndrome alone). Counts as exact.h's, the data being the message.
struct LinearOutcome {
    unsigned bits = 0, data_bits = 0;
    std::vector<WeightOutcome> by_weight;  // 0..n
};
struct LinearExact {
    std::vector<uint32_t> codewords_of_weight, cosets_of_leader_weight;  // 0..n
    uint32_t listed_syndromes = 0;  // the bounded decoder's, 0 included
    LinearOutcome bounded, complete;
};
LinearExact enumerate_linear_exact(const LinearCodeTables& tables);
// The rates at p, polynomials in p: `byte` is the message wrong, `bit` per
// message bit.
ExactRates linear_rates(const LinearOutcome& outcome, double p);

// Monte Carlo over the binary symmetric channel with clean-frame skipping:
// only the frames a flip reaches are decoded (the outcome does not depend
// on the codeword sent; the all-zero word is sent).
struct BscTally {
    uint64_t frames = 0, word_errors = 0, message_errors = 0, wrong_message_bits = 0, left_as_received = 0;
};
enum class HardDecoder { BOUNDED, COMPLETE };
BscTally simulate_bsc(const LinearCodeTables& tables, HardDecoder decoder, double flip, uint64_t frames,
                      uint64_t seed);

}  // namespace lab
