// The blocks, the stopping rule and the starting of threads; see simulate.h.
#include "simulate.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "bpsk_modem.h"
#include "bsc_channel.h"
#include "tools/common/random_streams.h"

namespace lab {

using random_streams::RandomBits;

const char* method_name(Method method) { return method == Method::MONTE_CARLO ? "mc" : "is"; }

// The base class is built first, so the decoders and the aims can read finished code tables
// through *this. fill_outcomes comes last, in the body, because it decodes with `decoders`.
LabCode::LabCode(const codes::LinearCode& code)
    : MeasuredCode(code), decoders(*this), aims(importance_aims(*this)) {
    fill_outcomes();
}

LabCode::LabCode(const codes::LinearCode& code, const CodeTables& program_tables)
    : MeasuredCode(code, program_tables), decoders(*this), aims(importance_aims(*this)) {
    fill_outcomes();
}

// Decodes every pattern a hard decoder can read as if the zero word had been sent, so a pattern is
// both the received word and its errors. A decoder that reads 16 bits gets 2^16 = 65536 entries,
// indexed by the pattern itself.
void LabCode::fill_outcomes() {
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        // A soft decoder's table stays empty, so it must not be indexed.
        if (DECODERS[d].soft) continue;
        outcome_of_pattern[d].resize(size_t{1} << bits_read(*this, d));
        for (uint32_t pattern = 0; pattern < outcome_of_pattern[d].size(); ++pattern)
            outcome_of_pattern[d][pattern] = static_cast<uint8_t>(outcome_of(decoders[d].decode({pattern, nullptr}), 0, 0));
    }
}

PointPlan point_plan(const MeasuredCode& code, const ChannelSetup& channel, Method method, uint64_t seed, uint64_t point_key) {
    PointPlan plan{channel, method, seed, point_key, decoders_over(channel.kind), {}};
    // The bias is worked out for every decoder, measured or not, and under Monte Carlo too, where
    // the frame loops do not read it.
    for (unsigned d = 0; d < DECODER_COUNT; ++d) plan.bias[d] = default_bias(code, d, channel);
    return plan;
}

// The key uses the exact bits of the double: for one kind the XOR is with a constant, so
// parameters that differ in a single bit get different keys. Compute the parameter the same way
// each time, or the point draws other frames.
uint64_t point_key(ChannelKind kind, double parameter) {
    uint64_t bits;
    memcpy(&bits, &parameter, sizeof bits);
    return random_streams::mix64(static_cast<uint64_t>(kind)) ^ bits;
}

namespace {

// Sizes the stack buffers and sets how often a block looks whether it is still wanted: a full
// block of 65536 frames is 64 chunks.
enum : unsigned { CHUNK_FRAMES = 1024 };
// Stream numbers within one block. Importance sampling uses 8 + d for decoder d, clear of the
// three Monte Carlo streams. Changing a number changes the random frames and so the counts.
enum : uint64_t { DATA_STREAM = 0, CODED_CHANNEL_STREAM = 1, BARE_CHANNEL_STREAM = 2, IMPORTANCE_STREAM = 8 };

// The block equal to `last_useful` is still worked; the ones after it are given up. Relaxed order
// is enough because the number is read alone, with no other data published through it.
bool abandoned(uint64_t block, const std::atomic<uint64_t>* last_useful) {
    return last_useful != nullptr && block > last_useful->load(std::memory_order_relaxed);
}

// The frames of a block over the BSC, only those a flip reaches decoded,
// through each hard decoder's table: identical counts to the frame-by-frame
// chain over the same streams (the messages, which do not change the
// outcome, are not drawn).
bool run_bsc_frames_skipping(const LabCode& code, const PointPlan& plan, uint64_t block, uint32_t frames,
                             PointCounts& counts, const std::atomic<uint64_t>* last_useful) {
    // Lists the measured decoders that read the coded word, so that one flip pattern serves them
    // all. Each needs a filled outcome table, so the mask may hold hard decoders only.
    unsigned coded[DECODER_COUNT], coded_count = 0;
    for (unsigned d = 0; d < DECODER_COUNT; ++d)
        if (measures(plan.decoders, d) && !DECODERS[d].bare) coded[coded_count++] = d;
    // Seed, point, block and stream number match those in run_frames_one_by_one; the equality of
    // the two chains rests on this.
    FlipStream coded_flips(code.word_bits(), plan.channel.coded_flip,
                           RandomBits(plan.seed, plan.point_key, block, CODED_CHANNEL_STREAM));
    FlipStream bare_flips(code.data_bits(), plan.channel.uncoded_flip,
                          RandomBits(plan.seed, plan.point_key, block, BARE_CHANNEL_STREAM));
    const bool bare = measures(plan.decoders, UNCODED);
    const uint8_t* bare_outcome = code.outcome_of_pattern[UNCODED].data();
    uint64_t coded_touched = 0, bare_touched = 0;
    // In chunks, so that an abandoned block stops soon.
    for (uint32_t done = 0; done < frames; done += 8 * CHUNK_FRAMES) {
        if (abandoned(block, last_useful)) return false;
        // The last chunk takes what is left: 10000 frames run as 8192 and then 1808.
        const uint32_t chunk = std::min<uint32_t>(8 * CHUNK_FRAMES, frames - done);
        // The callback runs for the frames a flip reaches; the others are added in one step after
        // the loop, from the number counted here.
        coded_flips.touched(chunk, [&](uint32_t, uint32_t pattern) {
            ++coded_touched;
            for (unsigned k = 0; k < coded_count; ++k)
                counts.decoder[coded[k]].count(code.outcome_of_pattern[coded[k]][pattern]);
        });
        if (bare)
            bare_flips.touched(chunk, [&](uint32_t, uint32_t pattern) {
                ++bare_touched;
                counts.decoder[UNCODED].count(bare_outcome[pattern]);
            });
    }
    // Frames not reported share the pattern untouched() gives, hence one outcome per decoder. With
    // 65536 frames and 1000 touched, 64536 are added at once. This must follow the loop, when
    // coded_touched is final.
    for (unsigned k = 0; k < coded_count; ++k)
        counts.decoder[coded[k]].frames_by_outcome[code.outcome_of_pattern[coded[k]][coded_flips.untouched()]] +=
            frames - coded_touched;
    if (bare) counts.decoder[UNCODED].frames_by_outcome[bare_outcome[bare_flips.untouched()]] += frames - bare_touched;
    return true;
}

// Each decoder measured on frames of its own, drawn from its biased law.
bool run_importance_frames(const LabCode& code, const PointPlan& plan, uint64_t block, uint32_t frames,
                           PointCounts& counts, const std::atomic<uint64_t>* last_useful) {
    const NormalNoise& noise = normal_noise();
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        if (!measures(plan.decoders, d)) continue;
        // A stream per decoder: leaving one decoder out of the mask does not change the frames
        // another one gets.
        RandomBits random(plan.seed, plan.point_key, block, IMPORTANCE_STREAM + d);
        DecoderCounts& tally = counts.decoder[d];
        const bool bare = DECODERS[d].bare;
        if (draws_flips(plan.channel.kind, d)) {
            // `p` is the channel's real flip probability, while the frames below are drawn with
            // the biased one; `weights` makes up for the difference.
            const double p = bare ? plan.channel.uncoded_flip : plan.channel.coded_flip;
            const BscImportance weights(code, d, p, plan.bias[d]);
            const uint8_t* outcome = code.outcome_of_pattern[d].data();
            // A pattern's weight depends on its flips alone: frames are
            // counted by outcome and flips, and weighted once.
            uint32_t frames_by_flips[OUTCOMES][MOST_WORD_BITS + 1] = {};
            uint32_t patterns[CHUNK_FRAMES];
            // The stream is as wide as the word the decoder reads, so that its patterns index
            // `outcome` directly.
            FlipStream flips(bits_read(code, d), plan.bias[d].flip, random);
            for (uint32_t done = 0; done < frames; done += CHUNK_FRAMES) {
                // Leaving here drops frames_by_flips before it is tallied, so the counts are
                // incomplete and the caller must not merge them.
                if (abandoned(block, last_useful)) return false;
                const uint32_t chunk = std::min<uint32_t>(CHUNK_FRAMES, frames - done);
                flips.place(patterns, chunk);
                for (uint32_t k = 0; k < chunk; ++k) ++frames_by_flips[outcome[patterns[k]]][bit_count(patterns[k])];
            }
            // Each filled cell goes to the tally as one entry of many frames with a common weight;
            // empty cells are skipped, so their weights are not computed.
            for (unsigned o = 0; o < OUTCOMES; ++o)
                for (unsigned flips = 0; flips <= MOST_WORD_BITS; ++flips)
                    if (frames_by_flips[o][flips] != 0)
                        tally.count(o, frames_by_flips[o][flips], weights.log_weight(flips));
            continue;
        }
        // From here the decoder is fed drawn noise and not flips. There is no table to look in, so
        // each frame is sent, decoded and weighted by itself.
        const double sigma = bare ? plan.channel.uncoded_sigma : plan.channel.coded_sigma;
        const AwgnImportance law(code, d, code.aims, sigma, plan.bias[d]);
        const WordDecoder& decoder = code.decoders[d];
        float soft[MOST_WORD_BITS];
        for (uint32_t k = 0; k < frames; ++k) {
            if (k % CHUNK_FRAMES == 0 && abandoned(block, last_useful)) return false;
            // Message and noise come from the same stream, the message first; swapping the draws
            // would give other frames for the same seed.
            const uint32_t data = static_cast<uint32_t>(random.next()) & code.message_mask();
            const uint32_t sent = bare ? data : code.codeword(data);
            double log_weight;
            // One draw yields the hard decisions, the soft values in `soft` and the frame's log
            // weight. `soft` is overwritten by the next frame, so it is decoded at once.
            const uint32_t hard = law.draw(sent, random, noise, soft, log_weight);
            tally.count(outcome_of(decoder.decode({hard, soft}), sent, data), 1, log_weight);
        }
    }
    return true;
}

}  // namespace

// Adds to `counts` without clearing it, so the caller passes zeroed counts, as run_block does.
// `counts.frames` is set at the very end and stays as it was when the block is abandoned.
bool run_frames_one_by_one(const LabCode& code, const PointPlan& plan, uint64_t block, uint32_t frames,
                           PointCounts& counts, const std::atomic<uint64_t>* last_useful) {
    // Messages have a stream of their own, which lets the skipping chain leave them undrawn
    // without shifting the flips.
    RandomBits data_random(plan.seed, plan.point_key, block, DATA_STREAM);
    RandomBits coded_random(plan.seed, plan.point_key, block, CODED_CHANNEL_STREAM);
    RandomBits bare_random(plan.seed, plan.point_key, block, BARE_CHANNEL_STREAM);
    const bool bsc = plan.channel.kind == ChannelKind::BSC;
    // Over AWGN these are built with probability 0 and not drawn from.
    FlipStream coded_flips(code.word_bits(), bsc ? plan.channel.coded_flip : 0, coded_random);
    FlipStream bare_flips(code.data_bits(), bsc ? plan.channel.uncoded_flip : 0, bare_random);
    const NormalNoise& noise = normal_noise();
    const ChannelSetup& channel = plan.channel;
    const bool bare_measured = measures(plan.decoders, UNCODED);

    uint32_t data[CHUNK_FRAMES], coded_errors[CHUNK_FRAMES], bare_errors[CHUNK_FRAMES];
    float coded_soft[MOST_WORD_BITS], bare_soft[MOST_DATA_BITS];
    const unsigned word_bits = code.word_bits(), data_bits = code.data_bits();
    // Messages of up to 8 bits from a byte each, wider ones from 16 bits.
    const unsigned message_width = data_bits <= 8 ? 8 : 16;
    for (uint32_t done = 0; done < frames; done += CHUNK_FRAMES) {
        if (abandoned(block, last_useful)) return false;
        const uint32_t chunk = std::min<uint32_t>(CHUNK_FRAMES, frames - done);
        // The inner loop advances k. One 64-bit draw gives eight messages of width 8 or four of
        // width 16; what remains of a draw at the end of a chunk is dropped.
        for (uint32_t k = 0; k < chunk;) {
            uint64_t bits = data_random.next();
            for (unsigned piece = 0; piece < 64 / message_width && k < chunk; ++piece, ++k, bits >>= message_width)
                data[k] = static_cast<uint32_t>(bits) & code.message_mask();
        }
        if (bsc) {
            coded_flips.place(coded_errors, chunk);
            bare_flips.place(bare_errors, chunk);
        }
        for (uint32_t k = 0; k < chunk; ++k) {
            const uint32_t sent = code.codeword(data[k]);
            ReceivedWord coded, bare;
            if (bsc) {
                coded = {sent ^ coded_errors[k], nullptr};
                bare = {data[k] ^ bare_errors[k], nullptr};
            } else {  // the bare bits' stream is their own: drawn only when they are measured
                // The received word points into coded_soft, which the next frame overwrites, so
                // every decoder must run within this frame.
                coded = {send_bpsk(sent, word_bits, channel.coded_sigma, noise, coded_random, coded_soft), coded_soft};
                if (bare_measured)
                    bare = {send_bpsk(data[k], data_bits, channel.uncoded_sigma, noise, bare_random, bare_soft),
                            bare_soft};
            }
            for (unsigned d = 0; d < DECODER_COUNT; ++d) {
                if (!measures(plan.decoders, d)) continue;
                const bool is_bare = DECODERS[d].bare;
                // Coded decoders all see the same received word, so their counts compare them
                // under the same noise.
                const DecodedWord decoded = code.decoders[d].decode(is_bare ? bare : coded);
                counts.decoder[d].count(outcome_of(decoded, is_bare ? data[k] : sent, data[k]));
            }
        }
    }
    counts.frames = frames;
    return true;
}

// Clears `counts` first, so the caller may reuse one object between blocks. The method is tested
// before the channel: importance sampling handles both kinds itself.
bool run_block(const LabCode& code, const PointPlan& plan, uint64_t block, uint32_t frames, PointCounts& counts,
               const std::atomic<uint64_t>* last_useful) {
    counts = PointCounts{};
    bool whole;
    if (plan.method == Method::IMPORTANCE_SAMPLING)
        whole = run_importance_frames(code, plan, block, frames, counts, last_useful);
    else if (plan.channel.kind == ChannelKind::BSC)
        whole = run_bsc_frames_skipping(code, plan, block, frames, counts, last_useful);
    else
        return run_frames_one_by_one(code, plan, block, frames, counts, last_useful);
    // Set even when the block was abandoned, so the return value, not `frames`, tells whether the
    // counts are complete.
    counts.frames = frames;
    return whole;
}

// The order of the tests decides the reason: a point that gets its last word error in the final
// block stops with WORD_ERRORS, not FRAME_CAP. `reason` is left untouched when the point goes on.
// An empty mask counts as satisfied.
bool point_stops(const uint64_t (&word_errors)[DECODER_COUNT], unsigned decoders, uint64_t blocks,
                 uint64_t total_blocks, double seconds, const Budget& budget, StopReason& reason) {
    bool every_decoder = true;
    for (unsigned d = 0; d < DECODER_COUNT; ++d)
        if (measures(decoders, d) && word_errors[d] < budget.max_word_errors) every_decoder = false;
    if (every_decoder) reason = StopReason::WORD_ERRORS;
    else if (blocks >= total_blocks) reason = StopReason::FRAME_CAP;
    else if (seconds >= budget.max_seconds) reason = StopReason::TIME_CAP;
    else return false;
    return true;
}

bool point_stops(const PointCounts& merged, unsigned decoders, uint64_t blocks, uint64_t total_blocks,
                 double seconds, const Budget& budget, StopReason& reason) {
    uint64_t word_errors[DECODER_COUNT];
    for (unsigned d = 0; d < DECODER_COUNT; ++d) word_errors[d] = merged.decoder[d].word_errors();
    return point_stops(word_errors, decoders, blocks, total_blocks, seconds, budget, reason);
}

// Takes the largest need over the unfinished decoders. With 4 blocks merged, 20 errors found and
// 100 wanted, 80 are missing, so 4 * 80 / 20 = 16 more blocks.
uint64_t blocks_likely_needed(const uint64_t (&word_errors)[DECODER_COUNT], unsigned decoders, uint64_t merged,
                              const Budget& budget) {
    double needed = 1;
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        // Skipping finished decoders also keeps `wanting` above 0. If all are finished the answer
        // stays 1.
        if (!measures(decoders, d) || word_errors[d] >= budget.max_word_errors) continue;
        const double have = static_cast<double>(word_errors[d]);
        const double wanting = static_cast<double>(budget.max_word_errors) - have;
        // A block adds at most a word error a frame: so many are needed for certain.
        needed = std::max(needed, ceil(wanting / BLOCK_FRAMES));
        if (merged > 0) needed = std::max(needed, have == 0 ? static_cast<double>(merged)
                                                            : ceil(static_cast<double>(merged) * wanting / have));
    }
    // Capped before the cast, since converting a double beyond the range of uint64_t is undefined.
    return needed >= 1e18 ? static_cast<uint64_t>(1e18) : static_cast<uint64_t>(needed);
}

// Rounds up without a sum that could overflow near the top of the range: 100000 frames make 1 + 1
// = 2 blocks, and 0 frames none.
uint64_t blocks_in(const Budget& budget) {
    return budget.max_frames / BLOCK_FRAMES + (budget.max_frames % BLOCK_FRAMES != 0);
}

// `block` must be below blocks_in(budget), or the subtraction wraps round. With 100000 frames,
// block 1 has 100000 - 65536 = 34464.
uint32_t frames_in_block(const Budget& budget, uint64_t block) {
    return static_cast<uint32_t>(std::min<uint64_t>(BLOCK_FRAMES, budget.max_frames - block * BLOCK_FRAMES));
}

// A refusal ends the loop quietly, and the threads already running are kept. The caller must join
// them: destroying a joinable std::thread ends the program.
unsigned start_threads(unsigned wanted, std::vector<std::thread>& threads, const std::function<void()>& work) {
    unsigned started = 0;
    try {
        // Reserving first means no later emplace_back has to move the vector while threads are
        // being started.
        threads.reserve(threads.size() + wanted);
        for (; started < wanted; ++started) threads.emplace_back(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return started;
}

// The threads are held until the last start has been tried, so the count is of threads alive
// together; if they ended at once, their places could be used again.
unsigned startable_threads(unsigned wanted) {
    std::mutex mutex;
    std::condition_variable all_started;
    bool released = false;
    std::vector<std::thread> threads;
    const unsigned started = start_threads(wanted, threads, [&] {
        // The predicate covers a thread that gets here after the release: it finds `released` true
        // and does not wait.
        std::unique_lock<std::mutex> lock(mutex);
        all_started.wait(lock, [&] { return released; });
    });
    {
        // Set under the mutex so that no thread can test the flag, miss the notification and then
        // sleep for good.
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    all_started.notify_all();
    // The threads use the mutex, the condition and the flag by reference, so they must end before
    // these locals go.
    for (std::thread& thread : threads) thread.join();
    return started;
}

}  // namespace lab
