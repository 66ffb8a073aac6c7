// Exact figures by enumeration; see exact.h.
#include "exact.h"

#include <math.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "simulate.h"

namespace lab {

namespace {

// Tallies one decoded pattern in its weight's row. The tests run in order and exactly one branch
// is taken, so corrected + detected + undetected + miscorrected equals patterns. The zero codeword
// comes first: an error-free word that a decoder leaves as received counts as corrected, not
// detected.
void count_outcome(WeightOutcome& row, uint32_t received, const DecodedWord& decoded) {
    ++row.patterns;
    row.wrong_data_bits += bit_count(decoded.data);  // sent: the all-zero word
    if (decoded.codeword == 0) {
        ++row.corrected;
    } else if (decoded.left_as_received) {
        ++row.detected;
        if (decoded.data == 0) ++row.detected_right_data;  // the data the word as received stands for
    } else if (decoded.codeword == received) {
        ++row.undetected;
    } else {
        ++row.miscorrected;
    }
}

// p^w (1-p)^(bits-w) for w = 0..bits.
void pattern_probabilities(double p, unsigned bits, double probability[MOST_WORD_BITS + 1]) {
    // Probability of one particular pattern of weight w, with no binomial factor. At p = 0, pow(0,
    // 0) is 1, so weight 0 gets 1 and the others 0.
    for (unsigned w = 0; w <= bits; ++w) probability[w] = pow(p, w) * pow(1.0 - p, static_cast<double>(bits - w));
}

}  // namespace

void enumerate_exact(const MeasuredCode& code, const DecoderSet& decoders, ExactTables& exact) {
    // Clears the counts, which are only ever incremented below, and also resets
    // same_for_every_codeword to false, so that flag has to be set after this call.
    exact = ExactTables{};
    const codes::LinearCodeTables& linear = code.linear;
    for (unsigned w = 0; w <= code.word_bits(); ++w) exact.codewords_of_weight[w] = linear.weight_distribution()[w];
    for (uint32_t s = 0; s < linear.syndromes(); ++s) {
        ++exact.cosets_of_leader_weight[linear.leader_weight(s)];
        if (linear.bounded_lists(s)) ++exact.listed_syndromes;
    }
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        // Soft decoders keep bits = 0 and empty rows; the decode call below passes a null pointer
        // in place of soft values.
        if (!has_exact(d)) continue;
        DecoderOutcome& outcome = exact.by_decoder[d];
        outcome.bits = bits_read(code, d);
        outcome.data_bits = code.data_bits();
        // With the zero word sent, the error pattern is itself the received word. Each row w ends
        // with C(bits, w) patterns.
        for (uint32_t error = 0; error < (1u << outcome.bits); ++error)
            count_outcome(outcome.by_weight[bit_count(error)], error, decoders[d].decode({error, nullptr}));
    }
}

// decode(x ^ g) = decode(x) ^ g for every word x and each of the k
// generators g (the codewords of one data bit) gives it for every sum of
// generators, every codeword: the translations compose.
bool outcome_same_for_every_codeword(const MeasuredCode& code, const WordDecoder& decoder, unsigned threads) {
    const uint32_t words = 1u << code.word_bits();
    enum : uint32_t { SLICE_WORDS = 1u << 14 };
    std::atomic<uint32_t> next_slice{0};
    std::atomic<bool> same{true};
    auto check_slices = [&] {
        // Each fetch_add hands out a distinct slice, so no word is checked twice. After a mismatch
        // the other threads finish their current slice and then stop. Relaxed order is enough, as
        // the joins come before the final read.
        for (uint32_t from; same.load(std::memory_order_relaxed) &&
                            (from = next_slice.fetch_add(SLICE_WORDS, std::memory_order_relaxed)) < words;) {
            const uint32_t to = std::min(words - from, uint32_t{SLICE_WORDS}) + from;
            for (uint32_t word = from; word < to; ++word) {
                const DecodedWord as_is = decoder.decode({word, nullptr});
                for (unsigned bit = 0; bit < code.data_bits(); ++bit) {
                    const uint32_t generator = code.codeword(1u << bit);
                    const DecodedWord moved = decoder.decode({word ^ generator, nullptr});
                    // The flag is compared as well as the codeword: the same codeword with a
                    // different flag would move a pattern between detected and another count.
                    if ((moved.codeword ^ generator) != as_is.codeword ||
                        moved.left_as_received != as_is.left_as_received) {
                        same = false;
                        return;
                    }
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    // The calling thread works too, hence threads - 1 helpers. Slices are claimed on demand, so
    // the answer doesn't depend on how many helpers start.
    if (threads > 1) start_threads(threads - 1, helpers, check_slices);
    check_slices();
    for (std::thread& helper : helpers) helper.join();
    return same;
}

ExactRates rates_of_weights(const WeightOutcome* by_weight, unsigned bits, unsigned data_bits, double p) {
    ExactRates rates{};
    for (unsigned w = 0; w <= bits; ++w) {
        const WeightOutcome& row = by_weight[w];
        // The counts already hold the number of patterns, so pw is the chance of just one. If 3
        // patterns of weight 2 in 8 bits are miscorrected, they add 3 p^2 (1-p)^6.
        const double pw = pow(p, w) * pow(1.0 - p, static_cast<double>(bits - w));
        rates.detected += row.detected * pw;
        // An unsigned subtraction: detected_right_data must not exceed detected, which
        // count_outcome ensures.
        rates.detected_byte += (row.detected - row.detected_right_data) * pw;
        rates.miscorrected += row.miscorrected * pw;
        rates.undetected += row.undetected * pw;
        rates.bit += static_cast<double>(row.wrong_data_bits) * pw;
    }
    // Adding up the failures keeps small rates that 1 minus the corrected share would lose to
    // rounding.
    rates.word = rates.detected + rates.miscorrected + rates.undetected;
    // A wrong codeword has a wrong data byte.
    rates.byte = rates.detected_byte + rates.miscorrected + rates.undetected;
    rates.bit /= data_bits;
    return rates;
}

ExactRates decoder_rates(const DecoderOutcome& outcome, double p) {
    return rates_of_weights(outcome.by_weight, outcome.bits, outcome.data_bits, p);
}

// A coset's candidates are leader ^ c of the least weight; the error
// leader ^ c' decoded with candidate leader ^ c leaves the data bits of
// c ^ c' wrong.
RateRange complete_bit_error_range(const MeasuredCode& code, double p) {
    const codes::LinearCodeTables& linear = code.linear;
    double probability[MOST_WORD_BITS + 1];
    pattern_probabilities(p, linear.length(), probability);
    const std::vector<uint32_t>& codewords = linear.codewords();
    const uint32_t count = static_cast<uint32_t>(codewords.size());
    std::vector<double> error_probability(count);
    RateRange range{0, 0};
    for (uint32_t s = 0; s < linear.syndromes(); ++s) {
        const uint32_t leader = linear.leader(s);
        const unsigned least_weight = linear.leader_weight(s);
        // XOR of the leader with every codeword runs through the whole coset, giving the
        // probability of each error that shares this syndrome.
        for (uint32_t c = 0; c < count; ++c) error_probability[c] = probability[bit_count(leader ^ codewords[c])];
        double low = INFINITY, high = -INFINITY;
        // Every least-weight pattern of the coset is a leader one may choose.
        for (uint32_t c = 0; c < count; ++c) {
            if (bit_count(leader ^ codewords[c]) != least_weight) continue;
            double wrong_bits = 0;
            // The index of a codeword serves as its data bits, so c ^ other marks the wrong ones:
            // 5 ^ 6 = 3, two wrong bits. This relies on the order of codewords().
            for (uint32_t other = 0; other < count; ++other)
                wrong_bits += error_probability[other] * bit_count(c ^ other);
            if (wrong_bits < low) low = wrong_bits;
            if (wrong_bits > high) high = wrong_bits;
        }
        // Leaders are chosen independently in each coset, so the sum of the lowest values is the
        // lowest total, and likewise for the highest. A coset with a single least-weight pattern
        // adds the same to both.
        range.low += low;
        range.high += high;
    }
    range.low /= linear.dimension();
    range.high /= linear.dimension();
    return range;
}

}  // namespace lab
