// What the lab counts, in one struct: for each decoder its frames by
// outcome (how many data bits, of at most 12, came out wrong, whether the word was wrong,
// whether the decoder left it as received) and, under importance
// sampling, the logarithms of the sums of the frames' likelihood ratios and
// of their squares by outcome (ratios far below the smallest double, and
// their squares, keep their digits). Every rate, count and interval the lab reports comes from
// these. Plain arrays, trivially copyable: blocks are merged by adding, in
// block order, whatever thread or process worked them out.
#pragma once
#include <stdint.h>

#include <math.h>

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "code_tables.h"
#include "decoders.h"

namespace lab {

enum : unsigned { WRONG_BIT_COUNTS = MOST_DATA_BITS + 1, OUTCOMES = WRONG_BIT_COUNTS * 4 };

struct Outcome {
    unsigned wrong_bits;
    bool word_error;  // the codeword (the data, sent bare) differs from the one sent
    bool left;        // left as received
};
inline unsigned outcome_index(unsigned wrong_bits, bool word_error, bool left) {
    return wrong_bits + WRONG_BIT_COUNTS * (static_cast<unsigned>(word_error) + 2 * static_cast<unsigned>(left));
}
inline Outcome outcome_at(unsigned index) {
    return {index % WRONG_BIT_COUNTS, (index / WRONG_BIT_COUNTS) % 2 != 0, index / (2 * WRONG_BIT_COUNTS) != 0};
}
// The outcome of one decoded word against what was sent.
inline unsigned outcome_of(const DecodedWord& decoded, uint32_t sent_codeword, uint32_t sent_data) {
    return outcome_index(bits_set(decoded.data ^ sent_data), decoded.codeword != sent_codeword,
                         decoded.left_as_received);
}

using LogSums = std::array<double, OUTCOMES>;
constexpr LogSums no_log_sums() {
    LogSums sums{};
    for (double& sum : sums) sum = -INFINITY;
    return sums;
}

struct DecoderCounts {
    uint64_t frames_by_outcome[OUTCOMES] = {};
    LogSums log_weight_by_outcome = no_log_sums();          // importance sampling only
    LogSums log_weight_squares_by_outcome = no_log_sums();  // importance sampling only

    void count(unsigned outcome) { ++frames_by_outcome[outcome]; }
    // `frames` frames of the outcome, each of likelihood ratio e^log_weight.
    void count(unsigned outcome, uint64_t frames, double log_weight);
    void add(const DecoderCounts& other);
    bool operator==(const DecoderCounts& other) const;

    // Frames whose outcome passes the test.
    template <typename Test>
    uint64_t frames_where(Test test) const {
        uint64_t total = 0;
        for (unsigned k = 0; k < OUTCOMES; ++k)
            if (frames_by_outcome[k] != 0 && test(outcome_at(k))) total += frames_by_outcome[k];
        return total;
    }
    uint64_t frames() const;
    uint64_t word_errors() const;
    uint64_t byte_errors() const;           // the data wrong
    uint64_t bit_errors() const;
    uint64_t detected() const;              // left as received
    uint64_t detected_byte_errors() const;  // left as received, the data wrong
    uint64_t miscorrected() const;          // another codeword
    // Frames by their count of wrong data bits, 0 to 12.
    void frames_by_wrong_bits(uint64_t counts[WRONG_BIT_COUNTS]) const;
};

// One point's counts (or one block's). Each decoder measured sees `frames`
// frames: the same ones under Monte Carlo, its own under importance sampling.
struct PointCounts {
    uint64_t frames = 0;
    DecoderCounts decoder[DECODER_COUNT];
    void add(const PointCounts& other);
    bool operator==(const PointCounts& other) const;
};
static_assert(std::is_trivially_copyable<PointCounts>::value, "a block's counts travel as plain bytes");

// A block's counts as bytes for another process, only the outcomes that
// occurred (a few dozen bytes under Monte Carlo, where nearly every frame
// has one outcome, against 6,248 for the whole struct); read back exactly.
std::string packed(const PointCounts& counts);
// False, `counts` unspecified, for bytes that packed() could not have made.
bool unpack(std::string_view bytes, PointCounts& counts);

}  // namespace lab
