// Merging and reading the counts; see counters.h.
#include "counters.h"

#include <string.h>

#include "bounds.h"

namespace lab {

// Adds frames that share one outcome and one weight w, given as its logarithm. The sums stay in
// logarithms so that tiny weights do not underflow: 4 frames with log w = -10 add log 4 - 10 to
// the sum of weights and log 4 - 20 to the sum of squares.
void DecoderCounts::count(unsigned outcome, uint64_t frames, double log_weight) {
    frames_by_outcome[outcome] += frames;
    const double log_frames = log(static_cast<double>(frames));
    log_weight_by_outcome[outcome] = log_sum(log_weight_by_outcome[outcome], log_frames + log_weight);
    log_weight_squares_by_outcome[outcome] =
        log_sum(log_weight_squares_by_outcome[outcome], log_frames + 2 * log_weight);
}

void DecoderCounts::add(const DecoderCounts& other) {
    for (unsigned k = 0; k < OUTCOMES; ++k) {
        frames_by_outcome[k] += other.frames_by_outcome[k];
        log_weight_by_outcome[k] = log_sum(log_weight_by_outcome[k], other.log_weight_by_outcome[k]);
        log_weight_squares_by_outcome[k] =
            log_sum(log_weight_squares_by_outcome[k], other.log_weight_squares_by_outcome[k]);
    }
}

// The logarithms are compared exactly. Since sums of them round, merging the same parts in another
// order may give tallies that compare unequal even when their frames agree.
bool DecoderCounts::operator==(const DecoderCounts& other) const {
    for (unsigned k = 0; k < OUTCOMES; ++k)
        if (frames_by_outcome[k] != other.frames_by_outcome[k] ||
            log_weight_by_outcome[k] != other.log_weight_by_outcome[k] ||
            log_weight_squares_by_outcome[k] != other.log_weight_squares_by_outcome[k])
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
    // A frame counts once for each of its wrong bits: 3 frames with 2 wrong bits add 6.
    for (unsigned k = 0; k < OUTCOMES; ++k) total += frames_by_outcome[k] * outcome_at(k).wrong_bits;
    return total;
}
// Together with miscorrected() this splits word_errors() in two: each wrong word was either left
// by the decoder or not.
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
    // Cleared here because the outcomes are added up below, so the caller may pass an
    // uninitialised array.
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

namespace {

// The frames, then one entry per outcome that occurred: its place among
// the decoders' outcomes, its frames and, after a flag, the logarithms of
// its two sums of weights (none under Monte Carlo).
enum : uint8_t { NO_WEIGHTS = 0, WEIGHTS = 1 };

// Writes the value's bytes as they lie in memory, so the type passed sets the width, and get must
// ask for the same types in the same order.
template <typename Value>
void put(std::string& bytes, Value value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename Value>
bool get(std::string_view& bytes, Value& value) {
    // On a shortage the view and the value stay untouched. The copy goes through memcpy because
    // the bytes may lie at any alignment.
    if (bytes.size() < sizeof value) return false;
    memcpy(&value, bytes.data(), sizeof value);
    bytes.remove_prefix(sizeof value);
    return true;
}

}  // namespace

std::string packed(const PointCounts& counts) {
    // One flag serves the whole record: a single weight anywhere gives every entry its two
    // logarithms.
    bool weighted = false;
    for (const DecoderCounts& tally : counts.decoder)
        for (unsigned k = 0; k < OUTCOMES; ++k)
            weighted |= tally.log_weight_by_outcome[k] != -INFINITY || tally.log_weight_squares_by_outcome[k] != -INFINITY;
    std::string bytes;
    put(bytes, counts.frames);
    put(bytes, weighted ? WEIGHTS : NO_WEIGHTS);
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        const DecoderCounts& tally = counts.decoder[d];
        for (unsigned k = 0; k < OUTCOMES; ++k) {
            // An outcome with no frames is still written if it carries a weight, so that nothing
            // held in the tally is dropped.
            const bool occurred = tally.frames_by_outcome[k] != 0 ||
                                  (weighted && (tally.log_weight_by_outcome[k] != -INFINITY ||
                                                tally.log_weight_squares_by_outcome[k] != -INFINITY));
            if (!occurred) continue;
            // Decoder and outcome fold into one number, which unpack splits by division and
            // remainder. The loops make these numbers rise, an order that unpack insists on.
            put(bytes, static_cast<uint16_t>(d * OUTCOMES + k));
            put(bytes, tally.frames_by_outcome[k]);
            if (weighted) {
                put(bytes, tally.log_weight_by_outcome[k]);
                put(bytes, tally.log_weight_squares_by_outcome[k]);
            }
        }
    }
    return bytes;
}

// On false, `counts` may be partly filled and must not be used.
bool unpack(std::string_view bytes, PointCounts& counts) {
    static_assert(DECODER_COUNT * OUTCOMES <= 65536, "an outcome's place fits in two bytes");
    // Outcomes that are not in the bytes keep the values of a fresh PointCounts.
    counts = PointCounts{};
    uint8_t weighted;
    if (!get(bytes, counts.frames) || !get(bytes, weighted) || weighted > WEIGHTS) return false;
    // Starts below the first place, 0, so that it is accepted. Places must then rise strictly,
    // which rejects a repeated entry before it can overwrite an earlier one.
    int last = -1;
    // Only a record that ends exactly between entries succeeds; a cut entry fails in one of the
    // reads.
    while (!bytes.empty()) {
        uint16_t place;
        if (!get(bytes, place) || place >= DECODER_COUNT * OUTCOMES || place <= last) return false;
        last = place;
        DecoderCounts& tally = counts.decoder[place / OUTCOMES];
        const unsigned k = place % OUTCOMES;
        if (!get(bytes, tally.frames_by_outcome[k])) return false;
        if (weighted == WEIGHTS &&
            (!get(bytes, tally.log_weight_by_outcome[k]) || !get(bytes, tally.log_weight_squares_by_outcome[k])))
            return false;
    }
    return true;
}

}  // namespace lab
