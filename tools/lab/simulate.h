// Monte Carlo measurement of one point: random data bytes, the code's
// encoder, the channel, the program's decoder and the complete decoder,
// and the same bytes sent bare, counted frame by frame. The work is cut
// into fixed blocks, each seeded from (seed, point, block) alone and merged
// in block order, so the counts do not depend on the number of threads:
// a point stops at the first block, in that order, that brings its word
// errors to the limit, or at the frame cap (or, then censored and no longer
// reproducible, at the time cap).
#pragma once
#include <stdint.h>

#include <atomic>

#include "code_tables.h"

namespace lab {

enum class ChannelKind { bsc, awgn };

// What the channel does to each bit at one point. Over the binary
// symmetric channel a bit flips with the given probability; over AWGN the
// bit is sent as a BPSK symbol of energy 1 (+1 for 0, -1 for 1), noise of
// the given standard deviation is added, and the sign decides.
struct ChannelSetup {
    ChannelKind kind;
    double coded_flip, uncoded_flip;    // bsc
    double coded_sigma, uncoded_sigma;  // awgn
};
ChannelSetup bsc_setup(double flip_probability);
// Symbols of energy R Eb: sigma = sqrt(1 / (2 R Eb/N0)), R = 1/2 coded, 1 bare.
ChannelSetup awgn_setup(double ebn0_db);

struct DecoderCounts {
    uint64_t frames_by_wrong_bits[DATA_BITS + 1] = {};  // frames by their count of wrong data bits
    uint64_t word_errors = 0;
    uint64_t detected = 0;  // left as received
    uint64_t detected_byte_errors = 0;
    uint64_t miscorrected = 0;
    void add(const DecoderCounts& other);
    uint64_t frames() const;
    uint64_t byte_errors() const { return frames() - frames_by_wrong_bits[0]; }
    uint64_t bit_errors() const;
};

struct PointCounts {
    uint64_t frames = 0;
    DecoderCounts program, complete, uncoded;
    void add(const PointCounts& other);
    bool operator==(const PointCounts& other) const;
};

enum : uint32_t { BLOCK_FRAMES = 1u << 16 };

// One block: `frames` frames (at most BLOCK_FRAMES) from the block's own
// streams. False, the counts unfinished, once the block is beyond
// `last_useful` (when given): the point has stopped before it.
bool run_block(const CodeTables& tables, const ChannelSetup& channel, uint64_t seed, uint64_t point_key,
               uint64_t block, uint32_t frames, PointCounts& counts,
               const std::atomic<uint64_t>* last_useful = nullptr);

struct Budget {
    uint64_t max_word_errors = 100;
    uint64_t max_frames = 10000000000ull;
    double max_seconds = 60.0;
};

enum class StopReason { word_errors, frame_cap, time_cap };

struct PointResult {
    PointCounts counts;
    StopReason stop;
    double seconds;
    bool censored() const { return stop != StopReason::word_errors; }
};

// Told once, after the first block is merged, what one block cost.
struct Progress {
    virtual void first_block(const PointCounts& counts, double seconds, unsigned threads) = 0;
    virtual ~Progress() = default;
};

PointResult run_point(const CodeTables& tables, const ChannelSetup& channel, uint64_t seed, uint64_t point_key,
                      const Budget& budget, unsigned threads, Progress* progress = nullptr);

// A key for a point that does not depend on its place in the list.
uint64_t point_key(ChannelKind kind, double parameter);

}  // namespace lab
