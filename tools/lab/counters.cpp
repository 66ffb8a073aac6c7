// Merging and reading the counts; see counters.h.
#include "counters.h"

namespace lab {

void DecoderCounts::add(const DecoderCounts& other) {
    for (unsigned k = 0; k < OUTCOMES; ++k) {
        frames_by_outcome[k] += other.frames_by_outcome[k];
        weight_by_outcome[k] += other.weight_by_outcome[k];
        weight_squares_by_outcome[k] += other.weight_squares_by_outcome[k];
    }
}

bool DecoderCounts::operator==(const DecoderCounts& other) const {
    for (unsigned k = 0; k < OUTCOMES; ++k)
        if (frames_by_outcome[k] != other.frames_by_outcome[k] || weight_by_outcome[k] != other.weight_by_outcome[k] ||
            weight_squares_by_outcome[k] != other.weight_squares_by_outcome[k])
            return false;
    return true;
}

uint64_t DecoderCounts::frames() const {
    return frames_where([](Outcome) { return true; });
}
uint64_t DecoderCounts::word_errors() const {
    return frames_where([](Outcome o) { return o.word_error; });
}
uint64_t DecoderCounts::byte_errors() const {
    return frames_where([](Outcome o) { return o.wrong_bits != 0; });
}
uint64_t DecoderCounts::bit_errors() const {
    uint64_t total = 0;
    for (unsigned k = 0; k < OUTCOMES; ++k) total += frames_by_outcome[k] * outcome_at(k).wrong_bits;
    return total;
}
uint64_t DecoderCounts::detected() const {
    return frames_where([](Outcome o) { return o.left && o.word_error; });
}
uint64_t DecoderCounts::detected_byte_errors() const {
    return frames_where([](Outcome o) { return o.left && o.word_error && o.wrong_bits != 0; });
}
uint64_t DecoderCounts::miscorrected() const {
    return frames_where([](Outcome o) { return o.word_error && !o.left; });
}

void DecoderCounts::frames_by_wrong_bits(uint64_t counts[WRONG_BIT_COUNTS]) const {
    for (unsigned k = 0; k < WRONG_BIT_COUNTS; ++k) counts[k] = 0;
    for (unsigned k = 0; k < OUTCOMES; ++k) counts[outcome_at(k).wrong_bits] += frames_by_outcome[k];
}

void PointCounts::add(const PointCounts& other) {
    frames += other.frames;
    for (unsigned d = 0; d < DECODER_COUNT; ++d) decoder[d].add(other.decoder[d]);
}

bool PointCounts::operator==(const PointCounts& other) const {
    if (frames != other.frames) return false;
    for (unsigned d = 0; d < DECODER_COUNT; ++d)
        if (!(decoder[d] == other.decoder[d])) return false;
    return true;
}

}  // namespace lab
