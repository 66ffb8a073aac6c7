// A point's blocks shared among processes; see block_queue.h.
#include "block_queue.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace lab {

namespace {

using Clock = std::chrono::steady_clock;
// How long a process waits for its threads before it looks for messages
// again: the latency of a block from another process, at little cost; and
// how long when its threads have nothing to do.
constexpr std::chrono::microseconds POLL_INTERVAL{200}, STARVED_POLL_INTERVAL{20};
// A process keeps in hand, for each thread, as many blocks as its threads
// work out while the next ones come: a millisecond between processes whose
// threads are busy, and a block more where the lead works one itself
// before it answers. So four where a block takes milliseconds (soft
// decoders, importance sampling), dozens over the BSC (microseconds).
constexpr double BLOCKS_COME_IN_SECONDS = 1e-3;
constexpr uint64_t LEAST_BLOCKS_A_THREAD = 4, MOST_BLOCKS_A_THREAD = 256;
uint64_t blocks_a_thread(double seconds_a_block) {
    if (!(seconds_a_block > 0)) return LEAST_BLOCKS_A_THREAD;
    return std::min<uint64_t>(MOST_BLOCKS_A_THREAD,
                              LEAST_BLOCKS_A_THREAD + static_cast<uint64_t>(BLOCKS_COME_IN_SECONDS / seconds_a_block));
}

// Every message: its kind, the point, and two numbers; a block's counts
// follow its RESULT.
enum class Kind : uint8_t {
    ASK,     // more blocks, as many as `count`, for `first` threads
    GRANT,   // the blocks `first` to `first + count - 1`
    RESULT,  // the counts of the block `first`
    STOP,    // the point is over: no block beyond `first` counts
    DONE,    // the blocks of the point put down
};
struct Message {
    Kind kind;
    uint32_t point;
    uint64_t first, count;
    std::string counts;  // RESULT only
};
constexpr size_t HEADER_BYTES = 1 + 4 + 8 + 8;

std::string encoded(Kind kind, uint32_t point, uint64_t first = 0, uint64_t count = 0, const std::string& counts = {}) {
    std::string bytes(HEADER_BYTES, '\0');
    bytes[0] = static_cast<char>(kind);
    memcpy(&bytes[1], &point, 4);
    memcpy(&bytes[5], &first, 8);
    memcpy(&bytes[13], &count, 8);
    return bytes + counts;
}

bool read_message(const std::string& bytes, Message& message) {
    if (bytes.size() < HEADER_BYTES || static_cast<uint8_t>(bytes[0]) > static_cast<uint8_t>(Kind::DONE)) return false;
    message.kind = static_cast<Kind>(bytes[0]);
    memcpy(&message.point, &bytes[1], 4);
    memcpy(&message.first, &bytes[5], 8);
    memcpy(&message.count, &bytes[13], 8);
    message.counts = bytes.substr(HEADER_BYTES);
    return true;
}

// A message of this point; on the lead, one of a point already over is
// let through (`earlier` true), to be dropped.
Message decoded(const std::string& bytes, unsigned from, uint32_t point, bool& earlier) {
    Message message;
    if (!read_message(bytes, message))
        throw SharingError("process " + std::to_string(from) + " sent a message of no known kind");
    earlier = message.point < point;
    if (message.point > point)
        throw SharingError("process " + std::to_string(from) + " is at point " + std::to_string(message.point + 1) +
                           ", this one at point " + std::to_string(point + 1));
    return message;
}

Message decoded(const std::string& bytes, unsigned from, uint32_t point) {
    bool earlier;
    Message message = decoded(bytes, from, point, earlier);
    if (earlier)
        throw SharingError("process " + std::to_string(from) + " is at point " + std::to_string(message.point + 1) +
                           ", this one at point " + std::to_string(point + 1));
    return message;
}

uint32_t frames_of(const Budget& budget, uint64_t block) {
    return static_cast<uint32_t>(std::min<uint64_t>(BLOCK_FRAMES, budget.max_frames - block * BLOCK_FRAMES));
}

// A process's threads, each working out the blocks given to the process
// one at a time, lowest first, and the thread that passes the messages
// when it works one too; a block beyond `last useful` is put down
// unfinished.
class BlockPool {
public:
    BlockPool(const LabCode& code, const PointPlan& plan, const Budget& budget, unsigned threads)
        : code_(code), plan_(plan), budget_(budget), threads_wanted_(threads) {
        for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = true;  // threads wait for the others: starting many is slow beside busy ones
        work_ready_.notify_all();
    }
    ~BlockPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
            work_ready_.notify_all();
        }
        for (std::thread& thread : threads_) thread.join();
    }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void give(uint64_t first, uint64_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint64_t block = first; block < first + count; ++block) to_do_.push_back(block);
        in_hand_ += count;
        work_ready_.notify_all();
    }
    // Moves the finished blocks out, waiting for one until `until`.
    void take(std::vector<std::pair<uint64_t, PointCounts>>& finished, Clock::time_point until) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_ready_.wait_until(lock, until, [this] { return !finished_.empty(); });
        in_hand_ -= finished_.size();
        for (auto& block : finished_) finished.push_back(std::move(block));
        finished_.clear();
    }
    // Given and neither taken nor put down.
    uint64_t in_hand() {
        std::lock_guard<std::mutex> lock(mutex_);
        return in_hand_;
    }
    // Whether a thread waits for a block (or, with none, nothing is left).
    bool starved() {
        std::lock_guard<std::mutex> lock(mutex_);
        return to_do_.empty() && (waiting_ > 0 || threads_wanted_ == 0);
    }
    // What a block has taken of late, on one thread (0: none done yet).
    double seconds_a_block() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seconds_a_block_;
    }
    // The next block to do worked out by the caller; false if none is left.
    bool work_one() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (to_do_.empty()) return false;
        work_next(lock);
        return true;
    }
    void put_down_after(uint64_t last_useful) {
        std::lock_guard<std::mutex> lock(mutex_);
        last_useful_ = last_useful;
    }
    // Once nothing is left in hand, every block taken or put down: those
    // not begun are dropped (beyond the end, as this is asked only then).
    void wait_until_idle() {
        std::unique_lock<std::mutex> lock(mutex_);
        in_hand_ -= to_do_.size();
        to_do_.clear();
        finished_ready_.wait(lock, [this] {
            in_hand_ -= finished_.size();  // finished beyond the end: dropped
            finished_.clear();
            return in_hand_ == 0;
        });
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        work_ready_.wait(lock, [this] { return started_; });
        for (;;) {
            ++waiting_;
            work_ready_.wait(lock, [this] { return closing_ || !to_do_.empty(); });
            --waiting_;
            if (closing_) return;
            work_next(lock);
        }
    }
    void work_next(std::unique_lock<std::mutex>& lock) {
        const uint64_t block = to_do_.front();
        to_do_.pop_front();
        bool whole = false;
        PointCounts counts;
        if (block <= last_useful_) {
            lock.unlock();
            const Clock::time_point start = Clock::now();
            whole = run_block(code_, plan_, block, frames_of(budget_, block), counts, &last_useful_);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            lock.lock();
            if (whole) seconds_a_block_ = seconds_a_block_ == 0 ? seconds : 0.8 * seconds_a_block_ + 0.2 * seconds;
        }
        if (whole) finished_.emplace_back(block, counts);
        else --in_hand_;
        finished_ready_.notify_all();
    }

    const LabCode& code_;
    const PointPlan& plan_;
    const Budget& budget_;
    const unsigned threads_wanted_;
    std::mutex mutex_;
    std::condition_variable work_ready_, finished_ready_;
    std::deque<uint64_t> to_do_;
    std::vector<std::pair<uint64_t, PointCounts>> finished_;
    uint64_t in_hand_ = 0;
    unsigned waiting_ = 0;
    double seconds_a_block_ = 0;
    std::atomic<uint64_t> last_useful_{UINT64_MAX};
    bool started_ = false, closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

PointResult lead_point(Transport& transport, uint32_t point, const LabCode& code, const PointPlan& plan,
                       const Budget& budget, unsigned threads, Progress* progress) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(std::min(budget.max_seconds, 1e9)));
    auto seconds_since_start = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const unsigned processes = transport.size();
    const uint64_t total_blocks = blocks_in(budget);
    uint64_t own_in_hand = blocks_a_thread(0) * threads;

    PointResult result{PointCounts{}, StopReason::FRAME_CAP, 0.0};
    // With one thread this one works the blocks between its messages,
    // rather than wait for a processor beside a thread that does (a rank
    // bound to one core); with more it leaves them to its threads, so that
    // the time cap holds however many share the processors.
    const bool works_too = threads == 1;
    BlockPool pool(code, plan, budget, works_too ? 0 : threads);
    std::vector<uint64_t> owed(processes, 0);        // blocks asked for and not yet given
    std::vector<uint64_t> threads_of(processes, 1);  // as each process says
    const uint64_t no_errors[DECODER_COUNT] = {};
    uint64_t next_block = 0, merged = 0, window = 2 * own_in_hand,
             likely_needed = blocks_likely_needed(no_errors, plan.decoders, 0, budget);
    bool stopped = total_blocks == 0, time_up = false;
    std::map<uint64_t, PointCounts> arrived;  // finished, not yet merged
    std::vector<std::pair<uint64_t, PointCounts>> finished;

    // No further than the blocks the point likely needs (blocks_likely_needed).
    // In rounds of as many blocks as each process has threads, so that
    // the blocks in hand anywhere lie close to the merged ones and the
    // merge never waits for one process to work through a long run alone.
    // Block 0 always goes to this process first: a point keeps its first
    // block whatever the time.
    auto hand_out = [&] {
        const uint64_t end =
            stopped || time_up ? next_block : std::min({total_blocks, merged + window, merged + likely_needed});
        for (bool gave = true; gave && next_block < end;) {
            gave = false;
            const uint64_t own = pool.in_hand();
            if (own < own_in_hand) {
                const uint64_t count = std::min({end - next_block, own_in_hand - own, uint64_t{threads}});
                pool.give(next_block, count);
                next_block += count;
                gave = true;
            }
            for (unsigned rank = 1; rank < processes && next_block < end; ++rank) {
                if (owed[rank] == 0) continue;
                const uint64_t count = std::min({owed[rank], end - next_block, threads_of[rank]});
                transport.send(rank, encoded(Kind::GRANT, point, next_block, count));
                next_block += count;
                owed[rank] -= count;
                gave = true;
            }
        }
    };
    auto arrive = [&](uint64_t block, PointCounts&& counts, unsigned from) {
        if (block < merged || block >= next_block || arrived.count(block) != 0)
            throw SharingError("process " + std::to_string(from) + " sent block " + std::to_string(block) +
                               ", which it was not given");
        arrived.emplace(block, std::move(counts));
    };

    hand_out();
    while (!stopped) {
        std::string bytes;
        unsigned from;
        while (transport.receive(from, bytes)) {
            bool earlier;
            Message message = decoded(bytes, from, point, earlier);
            if (earlier) continue;  // from a process not yet done with a point over
            if (message.kind == Kind::ASK) {
                threads_of[from] = std::max<uint64_t>(message.first, 1);
                owed[from] += message.count;
                window += 2 * message.count;
            } else if (message.kind == Kind::RESULT) {
                PointCounts counts;
                if (!unpack(message.counts, counts))
                    throw SharingError("process " + std::to_string(from) + " sent counts that cannot be read");
                arrive(message.first, std::move(counts), from);
                ++owed[from];
            } else {
                throw SharingError("process " + std::to_string(from) + " sent what only the lead sends");
            }
        }
        if (!works_too || !pool.work_one()) pool.take(finished, std::min(deadline, Clock::now() + POLL_INTERVAL));
        else pool.take(finished, Clock::now());
        for (auto& block : finished) arrive(block.first, std::move(block.second), 0);
        finished.clear();

        // In block order, each block's counts are added and the stopping
        // rule asked, as in one process.
        while (!stopped && !arrived.empty() && arrived.begin()->first == merged) {
            result.counts.add(arrived.begin()->second);
            arrived.erase(arrived.begin());
            ++merged;
            const double seconds = seconds_since_start();
            stopped = point_stops(result.counts, plan.decoders, merged, total_blocks, seconds, budget, result.stop);
            if (!stopped && progress != nullptr) progress->block_merged(result.counts, seconds, threads);
            uint64_t word_errors[DECODER_COUNT];
            for (unsigned d = 0; d < DECODER_COUNT; ++d) word_errors[d] = result.counts.decoder[d].word_errors();
            likely_needed = blocks_likely_needed(word_errors, plan.decoders, merged, budget);
        }
        if (!stopped && !time_up && Clock::now() >= deadline) {
            if (merged > 0) {
                result.stop = StopReason::TIME_CAP;
                stopped = true;
            } else {  // the first block alone is waited for
                time_up = true;
                pool.put_down_after(0);
            }
        }
        const uint64_t own_wanted = blocks_a_thread(pool.seconds_a_block()) * threads;
        if (own_wanted > own_in_hand) {
            window += 2 * (own_wanted - own_in_hand);
            own_in_hand = own_wanted;
        }
        if (!stopped) hand_out();
    }

    // Every block beyond the last merged is put down, here and elsewhere.
    // The point is over without waiting for the others (one may be stopped
    // or slow): what they still send of it is dropped in the points after,
    // or by finish_points.
    const uint64_t last_useful = merged == 0 ? 0 : merged - 1;
    pool.put_down_after(last_useful);
    for (unsigned rank = 1; rank < processes; ++rank) transport.send(rank, encoded(Kind::STOP, point, last_useful));
    pool.wait_until_idle();
    result.seconds = seconds_since_start();
    return result;
}

void finish_points(Transport& transport, uint32_t last_point) {
    for (unsigned rank = 1; rank < transport.size(); ++rank) {
        for (Message message;;) {
            std::string bytes;
            if (!transport.receive_from(rank, bytes)) std::this_thread::sleep_for(POLL_INTERVAL);
            else if (read_message(bytes, message) && message.kind == Kind::DONE && message.point == last_point) break;
        }
    }
}

void work_point(Transport& transport, uint32_t point, const LabCode& code, const PointPlan& plan,
                const Budget& budget, unsigned threads) {
    // This thread is one of the threads: between its messages it works
    // blocks too, rather than wait for a processor beside them.
    BlockPool pool(code, plan, budget, threads - 1);
    std::vector<std::pair<uint64_t, PointCounts>> finished;
    uint64_t asked_a_thread = blocks_a_thread(0);
    transport.send(0, encoded(Kind::ASK, point, threads, asked_a_thread * threads));
    for (;;) {
        std::string bytes;
        unsigned from;
        bool stop = false;
        while (!stop && transport.receive(from, bytes)) {
            const Message message = decoded(bytes, from, point);
            if (from != 0 || (message.kind != Kind::GRANT && message.kind != Kind::STOP))
                throw SharingError("process " + std::to_string(from) + " sent what only the lead sends");
            if (message.kind == Kind::GRANT) {
                pool.give(message.first, message.count);
            } else {
                pool.put_down_after(message.first);
                stop = true;
            }
        }
        if (stop) break;
        const uint64_t wanted = blocks_a_thread(pool.seconds_a_block());
        if (wanted > asked_a_thread) {
            transport.send(0, encoded(Kind::ASK, point, threads, (wanted - asked_a_thread) * threads));
            asked_a_thread = wanted;
        }
        const bool starved = pool.starved();
        if (!pool.work_one()) pool.take(finished, Clock::now() + (starved ? STARVED_POLL_INTERVAL : POLL_INTERVAL));
        else pool.take(finished, Clock::now());
        for (const auto& block : finished)
            transport.send(0, encoded(Kind::RESULT, point, block.first, 0, packed(block.second)));
        finished.clear();  // each block sent back asks for one more
    }
    pool.wait_until_idle();
    transport.send(0, encoded(Kind::DONE, point));
}

}  // namespace lab
