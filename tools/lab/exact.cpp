// Exact figures by enumeration; see exact.h.
#include "exact.h"

#include <math.h>

namespace lab {

namespace {

void count_outcome(WeightOutcome& row, uint16_t sent, uint16_t received, uint16_t decoded, bool detected) {
    ++row.patterns;
    row.wrong_data_bits += bit_count((decoded ^ sent) & 0xFF);
    if (decoded == sent) {
        ++row.corrected;
    } else if (detected) {
        ++row.detected;
        if (((received ^ sent) & 0xFF) == 0) ++row.detected_right_data;
    } else {
        ++row.miscorrected;
    }
}

// p^w (1-p)^(16-w) for w = 0..16.
void pattern_probabilities(double p, double probability[WORD_BITS + 1]) {
    for (unsigned w = 0; w <= WORD_BITS; ++w)
        probability[w] = pow(p, w) * pow(1.0 - p, static_cast<double>(WORD_BITS - w));
}

}  // namespace

void enumerate_exact(const CodeTables& tables, WordDecoder decode, ExactTables& exact) {
    exact = ExactTables{};
    for (unsigned data = 0; data < 256; ++data) ++exact.codewords_of_weight[bit_count(tables.codeword[data])];
    bool seen[SYNDROMES] = {};
    for (uint32_t error = 0; error < WORDS; ++error) {
        uint16_t e = static_cast<uint16_t>(error);
        uint8_t s = syndrome_of(tables, e);
        if (!seen[s]) {
            seen[s] = true;
            ++exact.cosets_of_leader_weight[bit_count(tables.complete_correction[s])];
            if (tables.program_lists[s]) ++exact.listed_syndromes;
        }
        unsigned weight = bit_count(error);
        uint16_t decoded = decode(e);
        // The program's decoder leaves a word it cannot correct as received.
        count_outcome(exact.program.by_weight[weight], 0, e, decoded, decoded == e && s != 0);
        count_outcome(exact.complete.by_weight[weight], 0, e, complete_decode(tables, e), false);
    }
}

bool outcome_same_for_every_codeword(const CodeTables& tables, WordDecoder decode) {
    for (uint32_t error = 0; error < WORDS; ++error) {
        uint16_t e = static_cast<uint16_t>(error);
        uint16_t program_from_zero = decode(e);
        uint16_t complete_from_zero = complete_decode(tables, e);
        for (unsigned data = 1; data < 256; ++data) {
            uint16_t sent = tables.codeword[data];
            uint16_t received = static_cast<uint16_t>(sent ^ e);
            if ((decode(received) ^ sent) != program_from_zero) return false;
            if ((complete_decode(tables, received) ^ sent) != complete_from_zero) return false;
        }
    }
    return true;
}

ExactRates decoder_rates(const DecoderOutcome& outcome, double p) {
    double probability[WORD_BITS + 1];
    pattern_probabilities(p, probability);
    ExactRates rates{};
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        const WeightOutcome& row = outcome.by_weight[w];
        double pw = probability[w];
        rates.detected += row.detected * pw;
        rates.detected_byte += (row.detected - row.detected_right_data) * pw;
        rates.miscorrected += row.miscorrected * pw;
        rates.bit += static_cast<double>(row.wrong_data_bits) * pw;
    }
    rates.word = rates.detected + rates.miscorrected;
    rates.byte = rates.detected_byte + rates.miscorrected;  // a wrong codeword has a wrong data byte
    rates.bit /= DATA_BITS;
    return rates;
}

ExactRates uncoded_rates(double p) {
    ExactRates rates{};
    rates.word = rates.byte = -expm1(DATA_BITS * log1p(-p));
    if (p == 1.0) rates.word = rates.byte = 1.0;
    rates.bit = p;
    return rates;
}

RateRange complete_bit_error_range(const CodeTables& tables, double p) {
    double probability[WORD_BITS + 1];
    pattern_probabilities(p, probability);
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

double normal_upper_tail(double x) { return 0.5 * erfc(x / sqrt(2.0)); }

double hard_decision_flip(double ebn0_db, double code_rate) {
    double ebn0 = pow(10.0, ebn0_db / 10.0);
    return normal_upper_tail(sqrt(2.0 * code_rate * ebn0));
}

}  // namespace lab
