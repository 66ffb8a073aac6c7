// The measurement of one point, cut into blocks of BLOCK_FRAMES frames.
// A block is worked out from (plan, block) alone, by any thread or any
// process, and blocks are merged in block order: a point stops at the
// first block, in that order, after which every decoder measured has its
// word errors, or at the frame cap (or, then censored and no longer
// reproducible, at the time cap). So the counts do not depend on the
// threads, nor on who worked out which block. Who works out and merges
// them, over threads and processes: block_queue.h.
//
// Monte Carlo sends each frame, a random message of the code's k data
// bits (a random data byte for the program's code), encoded, through the
// channel to every decoder measured, and the same bits bare. Over the BSC
// the outcome does not depend on the message (the lab checks it over all
// codewords before it runs), so only the frames a flip reaches are
// decoded, through tables of each decoder's outcome for every pattern; the
// counts are those of the frame-by-frame chain over the same random
// stream. Importance sampling gives each decoder frames of its own, drawn
// from a law aimed at its own failures and weighted by their likelihood
// ratio (see importance.h).
#pragma once
#include <stdint.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "channel.h"
#include "code_tables.h"
#include "counters.h"
#include "decoders.h"
#include "importance.h"

namespace lab {

enum class Method { MONTE_CARLO, IMPORTANCE_SAMPLING };
const char* method_name(Method method);  // "mc", "is"

// Everything about the code a block needs, built once: the tables, the
// decoders, each hard decoder's outcome for every error pattern from the
// zero word (2^n of them), and the aims of importance sampling.
struct LabCode : MeasuredCode {
    explicit LabCode(const codes::LinearCode& code);
    LabCode(const codes::LinearCode& code, const CodeTables& program_tables);
    LabCode(const LabCode&) = delete;
    LabCode& operator=(const LabCode&) = delete;
    DecoderSet decoders;
    std::vector<uint8_t> outcome_of_pattern[DECODER_COUNT];  // hard decoders only
    ImportanceAims aims;

private:
    void fill_outcomes();
};

// One point as every block sees it.
struct PointPlan {
    ChannelSetup channel;
    Method method;
    uint64_t seed, point_key;
    unsigned decoders;                   // bit k: DECODERS[k] measured
    ImportanceBias bias[DECODER_COUNT];  // importance sampling only
};
PointPlan point_plan(const MeasuredCode& code, const ChannelSetup& channel, Method method, uint64_t seed,
                     uint64_t point_key);
// A key for a point that does not depend on its place in the list.
uint64_t point_key(ChannelKind kind, double parameter);

enum : uint32_t { BLOCK_FRAMES = 1u << 16 };

// One block: `frames` frames (at most BLOCK_FRAMES) from the block's own
// streams. False, the counts unfinished, once the block is beyond
// `last_useful` (when given): the point has stopped before it.
bool run_block(const LabCode& code, const PointPlan& plan, uint64_t block, uint32_t frames, PointCounts& counts,
               const std::atomic<uint64_t>* last_useful = nullptr);
// Monte Carlo with every frame through the decoders' interface: over AWGN
// the block itself, over the BSC the reference the skipping chain equals.
bool run_frames_one_by_one(const LabCode& code, const PointPlan& plan, uint64_t block, uint32_t frames,
                           PointCounts& counts, const std::atomic<uint64_t>* last_useful = nullptr);

struct Budget {
    uint64_t max_word_errors = 100;
    uint64_t max_frames = 10000000000ull;
    double max_seconds = 5.0;  // a point's answer within seconds; longer runs ask for it
};

enum class StopReason { WORD_ERRORS, FRAME_CAP, TIME_CAP };

// The stopping rule, once `blocks` blocks of `total_blocks` are merged:
// every decoder measured has the word errors (frames, unweighted, under
// importance sampling too), the frames are all done, or the time is up.
// False while the point goes on.
bool point_stops(const PointCounts& merged, unsigned decoders, uint64_t blocks, uint64_t total_blocks,
                 double seconds, const Budget& budget, StopReason& reason);
bool point_stops(const uint64_t (&word_errors)[DECODER_COUNT], unsigned decoders, uint64_t blocks,
                 uint64_t total_blocks, double seconds, const Budget& budget, StopReason& reason);
uint64_t blocks_in(const Budget& budget);
// The frames of a block: BLOCK_FRAMES, fewer in the last under the cap.
uint32_t frames_in_block(const Budget& budget, uint64_t block);
// How many blocks beyond the `merged` ones to start, so that no more are
// worked than the point likely uses: for the decoder furthest from its
// word errors, as many as the rate so far needs (as many again as merged
// while it has none; 1 before the first), and never fewer than the
// errors still wanting need at a word error a frame.
uint64_t blocks_likely_needed(const uint64_t (&word_errors)[DECODER_COUNT], unsigned decoders, uint64_t merged,
                              const Budget& budget);

struct PointResult {
    PointCounts counts;
    StopReason stop;
    double seconds;
    bool censored() const { return stop != StopReason::WORD_ERRORS; }
};

// Told as blocks are merged, after each or each run of them (from the
// merging thread, outside any lock).
struct Progress {
    virtual void block_merged(const PointCounts& counts, double seconds, unsigned threads) = 0;
    virtual ~Progress() = default;
};

// Starts threads running `work` until `wanted` run or the system refuses
// one (too many threads for the user, too little memory for a stack);
// returns how many started, each in `threads`.
unsigned start_threads(unsigned wanted, std::vector<std::thread>& threads, const std::function<void()>& work);
// How many of `wanted` threads this process can start now: each is started
// and waits until all are, then ends.
unsigned startable_threads(unsigned wanted);

}  // namespace lab
