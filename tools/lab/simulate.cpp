// The measurement's inner loop and its blocks across threads; see simulate.h.
#include "simulate.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "channel.h"
#include "exact.h"

namespace lab {

void DecoderCounts::add(const DecoderCounts& other) {
    for (unsigned k = 0; k <= DATA_BITS; ++k) frames_by_wrong_bits[k] += other.frames_by_wrong_bits[k];
    word_errors += other.word_errors;
    detected += other.detected;
    detected_byte_errors += other.detected_byte_errors;
    miscorrected += other.miscorrected;
}

uint64_t DecoderCounts::frames() const {
    uint64_t total = 0;
    for (uint64_t count : frames_by_wrong_bits) total += count;
    return total;
}

uint64_t DecoderCounts::bit_errors() const {
    uint64_t total = 0;
    for (unsigned k = 1; k <= DATA_BITS; ++k) total += k * frames_by_wrong_bits[k];
    return total;
}

void PointCounts::add(const PointCounts& other) {
    frames += other.frames;
    program.add(other.program);
    complete.add(other.complete);
    uncoded.add(other.uncoded);
}

bool PointCounts::operator==(const PointCounts& other) const {
    auto same = [](const DecoderCounts& a, const DecoderCounts& b) {
        for (unsigned k = 0; k <= DATA_BITS; ++k)
            if (a.frames_by_wrong_bits[k] != b.frames_by_wrong_bits[k]) return false;
        return a.word_errors == b.word_errors && a.detected == b.detected &&
               a.detected_byte_errors == b.detected_byte_errors && a.miscorrected == b.miscorrected;
    };
    return frames == other.frames && same(program, other.program) && same(complete, other.complete) &&
           same(uncoded, other.uncoded);
}

ChannelSetup bsc_setup(double flip_probability) {
    return {ChannelKind::bsc, flip_probability, flip_probability, 0, 0};
}

ChannelSetup awgn_setup(double ebn0_db) {
    double ebn0 = pow(10.0, ebn0_db / 10.0);
    return {ChannelKind::awgn, 0, 0, sqrt(1.0 / (2.0 * CODE_RATE * ebn0)), sqrt(1.0 / (2.0 * ebn0))};
}

uint64_t point_key(ChannelKind kind, double parameter) {
    uint64_t bits;
    memcpy(&bits, &parameter, sizeof bits);
    return mix64(static_cast<uint64_t>(kind)) ^ bits;
}

namespace {

enum : unsigned { CHUNK_FRAMES = 1024 };
enum : uint64_t { DATA_STREAM = 0, CODED_CHANNEL_STREAM = 1, BARE_CHANNEL_STREAM = 2 };

// A binary symmetric channel over a stream of frames of BITS bits: places
// its flips into the error patterns of successive chunks.
template <unsigned BITS, typename Pattern>
class FlipStream {
public:
    FlipStream(double flip_probability, const RandomBits& random)
        : gaps_(flip_probability), random_(random), next_flip_(gaps_.next(random_)) {}
    void place(Pattern* errors, unsigned frames) {
        const uint64_t end = static_cast<uint64_t>(frames) * BITS;
        while (next_flip_ < end) {
            errors[next_flip_ / BITS] = static_cast<Pattern>(errors[next_flip_ / BITS] ^ (1u << (next_flip_ % BITS)));
            uint64_t gap = gaps_.next(random_);
            next_flip_ = gap == FlipGaps::NEVER ? FlipGaps::NEVER : next_flip_ + 1 + gap;
        }
        if (next_flip_ != FlipGaps::NEVER) next_flip_ -= end;
    }

private:
    FlipGaps gaps_;
    RandomBits random_;
    uint64_t next_flip_;  // bit index from the start of the next chunk
};

const NormalNoise& normal_noise() {
    static const NormalNoise noise;
    return noise;
}

// BPSK over AWGN with hard decisions: the error pattern of one word.
uint32_t awgn_errors(uint32_t sent, unsigned bits, double sigma, const NormalNoise& noise, RandomBits& random) {
    uint32_t received = 0;
    for (unsigned bit = 0; bit < bits; ++bit) {
        double symbol = (sent >> bit) & 1 ? -1.0 : 1.0;
        received |= static_cast<uint32_t>(symbol + sigma * noise.next(random) < 0.0) << bit;
    }
    return received ^ sent;
}

struct Tally {
    uint64_t by_wrong_bits[DATA_BITS + 1] = {};
    uint64_t word = 0, detected = 0, detected_byte = 0, miscorrected = 0;
    void decoded(uint16_t sent, uint16_t decoded) {
        uint16_t wrong = static_cast<uint16_t>(decoded ^ sent);
        ++by_wrong_bits[byte_bit_count(wrong & 0xFF)];
        word += wrong != 0;
    }
    void into(DecoderCounts& counts) const {
        for (unsigned k = 0; k <= DATA_BITS; ++k) counts.frames_by_wrong_bits[k] = by_wrong_bits[k];
        counts.word_errors = word;
        counts.detected = detected;
        counts.detected_byte_errors = detected_byte;
        counts.miscorrected = miscorrected;
    }
};

}  // namespace

bool run_block(const CodeTables& tables, const ChannelSetup& channel, uint64_t seed, uint64_t point_key,
               uint64_t block, uint32_t frames, PointCounts& counts, const std::atomic<uint64_t>* last_useful) {
    RandomBits data_random(seed, point_key, block, DATA_STREAM);
    RandomBits coded_random(seed, point_key, block, CODED_CHANNEL_STREAM);
    RandomBits bare_random(seed, point_key, block, BARE_CHANNEL_STREAM);
    FlipStream<WORD_BITS, uint16_t> coded_flips(channel.coded_flip, coded_random);
    FlipStream<DATA_BITS, uint8_t> bare_flips(channel.uncoded_flip, bare_random);

    Tally program, complete, bare;
    uint8_t data[CHUNK_FRAMES];
    uint16_t coded_errors[CHUNK_FRAMES];
    uint8_t bare_errors[CHUNK_FRAMES];
    for (uint32_t done = 0; done < frames; done += CHUNK_FRAMES) {
        if (last_useful != nullptr && block > last_useful->load(std::memory_order_relaxed)) return false;
        const unsigned chunk = std::min<uint32_t>(CHUNK_FRAMES, frames - done);
        for (unsigned k = 0; k < chunk; k += 8) {
            uint64_t bytes = data_random.next();
            memcpy(data + k, &bytes, 8);
        }
        if (channel.kind == ChannelKind::bsc) {
            memset(coded_errors, 0, sizeof coded_errors);
            memset(bare_errors, 0, sizeof bare_errors);
            coded_flips.place(coded_errors, chunk);
            bare_flips.place(bare_errors, chunk);
        } else {
            const NormalNoise& noise = normal_noise();
            RandomBits coded_noise = coded_random, bare_noise = bare_random;  // kept in registers
            for (unsigned k = 0; k < chunk; ++k) {
                coded_errors[k] = static_cast<uint16_t>(
                    awgn_errors(tables.codeword[data[k]], WORD_BITS, channel.coded_sigma, noise, coded_noise));
                bare_errors[k] =
                    static_cast<uint8_t>(awgn_errors(data[k], DATA_BITS, channel.uncoded_sigma, noise, bare_noise));
            }
            coded_random = coded_noise;
            bare_random = bare_noise;
        }
        for (unsigned k = 0; k < chunk; ++k) {
            const uint16_t sent = tables.codeword[data[k]];
            const uint16_t received = static_cast<uint16_t>(sent ^ coded_errors[k]);
            const uint8_t syndrome = syndrome_of(tables, received);
            const uint16_t by_program = static_cast<uint16_t>(received ^ tables.program_correction[syndrome]);
            program.decoded(sent, by_program);
            const bool left = !tables.program_lists[syndrome];
            program.detected += left;
            program.detected_byte += left & ((coded_errors[k] & 0xFF) != 0);
            program.miscorrected += (by_program != sent) & !left;
            complete.decoded(sent, static_cast<uint16_t>(received ^ tables.complete_correction[syndrome]));
            bare.decoded(data[k], static_cast<uint16_t>(data[k] ^ bare_errors[k]));
        }
    }
    complete.miscorrected = complete.word;  // it never leaves a word as received
    counts = PointCounts{};
    counts.frames = frames;
    program.into(counts.program);
    complete.into(counts.complete);
    bare.into(counts.uncoded);
    return true;
}

PointResult run_point(const CodeTables& tables, const ChannelSetup& channel, uint64_t seed, uint64_t point_key,
                      const Budget& budget, unsigned threads, Progress* progress) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                    std::min(budget.max_seconds, 1e9)));
    auto seconds_since_start = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    PointResult result{PointCounts{}, StopReason::frame_cap, 0.0};
    const uint64_t total_blocks = budget.max_frames / BLOCK_FRAMES + (budget.max_frames % BLOCK_FRAMES != 0);
    if (total_blocks == 0) return result;
    if (threads == 0) threads = 1;

    // Blocks are worked out ahead of the merge by at most `window`; a block
    // beyond `last_useful` can no longer be merged and is abandoned.
    const uint64_t window = 4ull * threads;
    std::vector<PointCounts> slots(window);
    std::vector<char> ready(window, 0);
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t next_block = 0, merged = 0;
    std::atomic<uint64_t> last_useful{total_blocks - 1};
    bool all_started = false;  // workers wait for the others: starting many is slow beside busy ones

    auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return all_started; });
        for (;;) {
            changed.wait(lock, [&] { return next_block > last_useful || next_block < merged + window; });
            if (next_block > last_useful) return;
            const uint64_t block = next_block++;
            lock.unlock();
            const uint64_t frames_left = budget.max_frames - block * BLOCK_FRAMES;
            const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(BLOCK_FRAMES, frames_left));
            PointCounts counts;
            const bool whole = run_block(tables, channel, seed, point_key, block, frames, counts, &last_useful);
            lock.lock();
            if (!whole) continue;
            slots[block % window] = counts;
            ready[block % window] = 1;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k) workers.emplace_back(work);

    {
        std::unique_lock<std::mutex> lock(mutex);
        all_started = true;
        changed.notify_all();
        for (;;) {
            // The first block is always waited for (alone, once the time is
            // up): a point has at least one.
            if (!changed.wait_until(lock, deadline, [&] { return ready[merged % window] != 0; })) {
                if (merged > 0) {
                    result.stop = StopReason::time_cap;
                    last_useful = merged - 1;
                    break;
                }
                last_useful = 0;
                changed.notify_all();
                changed.wait(lock, [&] { return ready[0] != 0; });
            }
            result.counts.add(slots[merged % window]);
            ready[merged % window] = 0;
            ++merged;
            const double seconds = seconds_since_start();
            bool stop = true;
            if (result.counts.program.word_errors >= budget.max_word_errors) result.stop = StopReason::word_errors;
            else if (merged == total_blocks) result.stop = StopReason::frame_cap;
            else if (seconds >= budget.max_seconds) result.stop = StopReason::time_cap;
            else stop = false;
            if (stop) {
                last_useful = merged - 1;
                break;
            }
            changed.notify_all();
            if (merged == 1 && progress != nullptr) {
                lock.unlock();
                progress->first_block(result.counts, seconds, threads);
                lock.lock();
            }
        }
        changed.notify_all();
    }
    for (std::thread& worker : workers) worker.join();
    result.seconds = seconds_since_start();
    return result;
}

}  // namespace lab
