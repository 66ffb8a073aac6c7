// Exact figures of the code over a binary symmetric channel, by
// enumerating all 65,536 error patterns through a decoder: the weight
// distribution, the coset leaders, what each error weight becomes, and the
// error rates as polynomials in the flip probability p. Over such a channel
// the outcome does not depend on the codeword sent; `same_for_every_codeword`
// checks that over all 256 (16.7 million decodings: give it the fast
// decoder once it is known to equal DECODEBYTE). Hard-decision BPSK over AWGN maps Eb/N0 to p.
#pragma once
#include <stdint.h>

#include "code_tables.h"

namespace lab {

// What the error patterns of one weight become.
struct WeightOutcome {
    uint32_t patterns = 0;
    uint32_t corrected = 0;            // the codeword sent
    uint32_t detected = 0;             // left as received: syndrome not listed
    uint32_t detected_right_data = 0;  // of those, the data byte still right
    uint32_t miscorrected = 0;         // another codeword
    uint64_t wrong_data_bits = 0;      // over all patterns of the weight
};

struct DecoderOutcome {
    WeightOutcome by_weight[WORD_BITS + 1];
};

struct ExactTables {
    uint32_t codewords_of_weight[WORD_BITS + 1];
    uint32_t cosets_of_leader_weight[WORD_BITS + 1];
    uint32_t listed_syndromes;  // the program decoder's: 0 and its table
    DecoderOutcome program, complete;
    bool same_for_every_codeword;  // set from the check below
};

// `decode` is the program's decoder (the core's DECODEBYTE, or anything to
// set in its place); the complete decoder is the tables'.
void enumerate_exact(const CodeTables& tables, WordDecoder decode, ExactTables& exact);
// Whether decode(c ^ e) ^ c is the same for every codeword c, for every e,
// for `decode` and for the complete decoder.
bool outcome_same_for_every_codeword(const CodeTables& tables, WordDecoder decode);

// Sum over w of count_w * p^w * (1-p)^(16-w) for the decoder outcomes.
struct ExactRates {
    double word;           // decoded word differs from the one sent
    double byte;           // data byte wrong
    double bit;            // data bits wrong, per data bit
    double detected;       // left as received (word level)
    double detected_byte;  // left as received with the data byte wrong
    double miscorrected;   // turned into another codeword
};
ExactRates decoder_rates(const DecoderOutcome& outcome, double p);
ExactRates uncoded_rates(double p);  // one byte sent bare: no detection

// The complete decoder's bit error rate over every choice of leader among
// the tied least-weight patterns of each coset.
struct RateRange {
    double low, high;
};
RateRange complete_bit_error_range(const CodeTables& tables, double p);

// Q(x), the upper tail of the standard normal distribution.
double normal_upper_tail(double x);
// Flip probability of hard-decision BPSK over AWGN: Q(sqrt(2 R Eb/N0)).
double hard_decision_flip(double ebn0_db, double code_rate);
constexpr double CODE_RATE = 0.5;

}  // namespace lab
