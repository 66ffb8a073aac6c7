// Exact figures by enumeration; see exact.h.
#include "exact.h"

#include <math.h>

namespace lab {

namespace {

void count_outcome(WeightOutcome& row, uint16_t received, const DecodedWord& decoded) {
    ++row.patterns;
    row.wrong_data_bits += bit_count(decoded.data);  // sent: the all-zero word
    if (decoded.codeword == 0) {
        ++row.corrected;
    } else if (decoded.left_as_received) {
        ++row.detected;
        if ((received & 0xFF) == 0) ++row.detected_right_data;
    } else if (decoded.codeword == received) {
        ++row.undetected;
    } else {
        ++row.miscorrected;
    }
}

// p^w (1-p)^(bits-w) for w = 0..bits.
void pattern_probabilities(double p, unsigned bits, double probability[WORD_BITS + 1]) {
    for (unsigned w = 0; w <= bits; ++w) probability[w] = pow(p, w) * pow(1.0 - p, static_cast<double>(bits - w));
}

}  // namespace

void enumerate_exact(const CodeTables& tables, const DecoderSet& decoders, ExactTables& exact) {
    exact = ExactTables{};
    for (unsigned data = 0; data < 256; ++data) ++exact.codewords_of_weight[bit_count(tables.codeword[data])];
    bool seen[SYNDROMES] = {};
    for (uint32_t error = 0; error < WORDS; ++error) {
        uint8_t s = syndrome_of(tables, static_cast<uint16_t>(error));
        if (seen[s]) continue;
        seen[s] = true;
        ++exact.cosets_of_leader_weight[bit_count(tables.complete_correction[s])];
        if (tables.program_lists[s]) ++exact.listed_syndromes;
    }
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        if (!has_exact(d)) continue;
        DecoderOutcome& outcome = exact.by_decoder[d];
        outcome.bits = bits_read(d);
        for (uint32_t error = 0; error < (1u << outcome.bits); ++error)
            count_outcome(outcome.by_weight[bit_count(error)], static_cast<uint16_t>(error),
                          decoders[d].decode({error, nullptr}));
    }
}

// decode(x ^ g) = decode(x) ^ g for every word x and each of the 8
// generators g (the codewords of one data bit) gives it for every sum of
// generators, every codeword: the translations compose.
bool outcome_same_for_every_codeword(const CodeTables& tables, const WordDecoder& decoder) {
    for (uint32_t word = 0; word < WORDS; ++word) {
        const DecodedWord as_is = decoder.decode({word, nullptr});
        for (unsigned bit = 0; bit < DATA_BITS; ++bit) {
            const uint16_t generator = tables.codeword[1u << bit];
            const DecodedWord moved = decoder.decode({word ^ generator, nullptr});
            if ((moved.codeword ^ generator) != as_is.codeword || moved.left_as_received != as_is.left_as_received)
                return false;
        }
    }
    return true;
}

ExactRates rates_of_weights(const WeightOutcome* by_weight, unsigned bits, unsigned data_bits, double p) {
    ExactRates rates{};
    for (unsigned w = 0; w <= bits; ++w) {
        const WeightOutcome& row = by_weight[w];
        const double pw = pow(p, w) * pow(1.0 - p, static_cast<double>(bits - w));
        rates.detected += row.detected * pw;
        rates.detected_byte += (row.detected - row.detected_right_data) * pw;
        rates.miscorrected += row.miscorrected * pw;
        rates.undetected += row.undetected * pw;
        rates.bit += static_cast<double>(row.wrong_data_bits) * pw;
    }
    rates.word = rates.detected + rates.miscorrected + rates.undetected;
    // A wrong codeword has a wrong data byte.
    rates.byte = rates.detected_byte + rates.miscorrected + rates.undetected;
    rates.bit /= data_bits;
    return rates;
}

ExactRates decoder_rates(const DecoderOutcome& outcome, double p) {
    return rates_of_weights(outcome.by_weight, outcome.bits, DATA_BITS, p);
}

RateRange complete_bit_error_range(const CodeTables& tables, double p) {
    double probability[WORD_BITS + 1];
    pattern_probabilities(p, WORD_BITS, probability);
    RateRange range{0, 0};
    for (unsigned s = 0; s < SYNDROMES; ++s) {
        uint16_t leader = tables.complete_correction[s];
        unsigned least_weight = bit_count(leader);
        double low = INFINITY, high = -INFINITY;
        // Every least-weight pattern of the coset is a leader one may choose.
        for (unsigned c = 0; c < 256; ++c) {
            uint16_t candidate = static_cast<uint16_t>(leader ^ tables.codeword[c]);
            if (bit_count(candidate) != least_weight) continue;
            double wrong_bits = 0;
            for (unsigned d = 0; d < 256; ++d) {
                uint16_t error = static_cast<uint16_t>(leader ^ tables.codeword[d]);
                wrong_bits += probability[bit_count(error)] * bit_count((error ^ candidate) & 0xFF);
            }
            if (wrong_bits < low) low = wrong_bits;
            if (wrong_bits > high) high = wrong_bits;
        }
        range.low += low;
        range.high += high;
    }
    range.low /= DATA_BITS;
    range.high /= DATA_BITS;
    return range;
}

}  // namespace lab
