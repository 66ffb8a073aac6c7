// Exact figures of the code over a binary symmetric channel, by sending
// every error pattern through each decoder of hard decisions (all 2^n for
// the codeword, 65,536 for the program's code, all 2^k for the bare data
// bits): the weight distribution, the coset leaders, what each error
// weight becomes, and the error rates as polynomials in the flip
// probability p. Over such a channel the outcome does not depend on the
// codeword sent; `same_for_every_codeword` checks that for every word
// moved by each of the code's k generators, which covers all 2^k codewords
// (half a million decodings a decoder for the program's code).
// Hard-decision BPSK over AWGN maps Eb/N0 to p. The program's decoder is
// the fast form of DECODEBYTE, used once it equals DECODEBYTE on every word.
#pragma once
#include <stdint.h>

#include "channel.h"
#include "code_tables.h"
#include "decoders.h"

namespace lab {

// What the error patterns of one weight become.
struct WeightOutcome {
    uint32_t patterns = 0;
    uint32_t corrected = 0;            // the codeword sent
    uint32_t detected = 0;             // left as received
    uint32_t detected_right_data = 0;  // of those, the data still right
    uint32_t miscorrected = 0;         // turned into another codeword
    uint32_t undetected = 0;           // received as another codeword (the flips form one), passed on
    uint64_t wrong_data_bits = 0;      // over all patterns of the weight
};

struct DecoderOutcome {
    unsigned bits = 0;       // the bits read: n, k for the bare bits, 0 for a soft decoder (no figures)
    unsigned data_bits = 0;  // k
    WeightOutcome by_weight[MOST_WORD_BITS + 1];
};

struct ExactTables {
    uint32_t codewords_of_weight[MOST_WORD_BITS + 1];
    uint32_t cosets_of_leader_weight[MOST_WORD_BITS + 1];
    uint32_t listed_syndromes;  // the program decoder's rule: 0 and the errors of up to t bits
    DecoderOutcome by_decoder[DECODER_COUNT];
    bool same_for_every_codeword;  // set from the check below
};

// A decoder has exact figures when it reads hard decisions alone.
inline bool has_exact(unsigned decoder) { return !DECODERS[decoder].soft; }

void enumerate_exact(const MeasuredCode& code, const DecoderSet& decoders, ExactTables& exact);
// Whether decode(c ^ e) ^ c is the same for every codeword c and every e,
// for a decoder of the codeword's hard decisions; on `threads` threads (as
// many as start).
bool outcome_same_for_every_codeword(const MeasuredCode& code, const WordDecoder& decoder, unsigned threads = 1);

// Sum over w of count_w * p^w * (1-p)^(bits-w) for the decoder's outcomes.
struct ExactRates {
    double word;           // decoded word differs from the one sent
    double byte;           // data wrong (the data byte, for the program's code)
    double bit;            // data bits wrong, per data bit
    double detected;       // left as received (word level)
    double detected_byte;  // left as received with the data wrong
    double miscorrected;   // turned into another codeword
    double undetected;     // received as another codeword and passed on
};
ExactRates decoder_rates(const DecoderOutcome& outcome, double p);
// The same for any code: outcomes by error weight 0 to `bits`, the bit
// error rate per one of `data_bits` data bits.
ExactRates rates_of_weights(const WeightOutcome* by_weight, unsigned bits, unsigned data_bits, double p);

// The complete decoder's bit error rate over every choice of leader among
// the tied least-weight patterns of each coset.
struct RateRange {
    double low, high;
};
RateRange complete_bit_error_range(const MeasuredCode& code, double p);

}  // namespace lab
