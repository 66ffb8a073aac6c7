// The one scheduler of a point's blocks, over threads and processes; see block_queue.h.
#include "block_queue.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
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

// The threads of a process that the lead grants blocks to, each working
// them out one at a time, lowest first, and the thread that passes the
// messages when it works one too; a block beyond `last useful` is put
// down unfinished.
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
            whole = run_block(code_, plan_, block, frames_in_block(budget_, block), counts, &last_useful_);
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

// A run of consecutive blocks worked out by one thread: their counts
// added up, and each block's word errors for the stopping rule (a block
// alone: its counts').
struct BlockRun {
    uint64_t blocks = 0;
    PointCounts counts;
    std::vector<uint64_t> word_errors;  // runs of more: block k, decoder d at k * DECODER_COUNT + d
    uint64_t word_errors_of(uint64_t block, unsigned decoder) const {
        return blocks == 1 ? counts.decoder[decoder].word_errors() : word_errors[block * DECODER_COUNT + decoder];
    }
};

// Local runs take about this long on one thread, up to so many blocks, so
// that handing out and merging cost little beside the work however short
// a block.
constexpr double RUN_SECONDS = 1e-3;
constexpr uint64_t MOST_BLOCKS_A_RUN = 1024;

// One point on the lead: its threads take runs of blocks; the calling
// thread merges them in block order with those the other processes send,
// and passes the messages. With one thread asked for, or none started,
// the calling thread works the blocks itself between its messages, one at
// a time, rather than wait for a processor beside a thread that does (a
// rank bound to one core); with more it leaves them to its threads, so
// that the time cap holds however many share the processors.
class PointLead {
public:
    PointLead(Transport* transport, uint32_t point, const LabCode& code, const PointPlan& plan, const Budget& budget,
              unsigned threads, Progress* progress)
        : transport_(transport), processes_(transport != nullptr ? transport->size() : 1), point_(point),
          code_(code), plan_(plan), budget_(budget), threads_(threads), progress_(progress),
          start_(Clock::now()), deadline_(start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                         std::min(budget.max_seconds, 1e9)))),
          total_blocks_(blocks_in(budget)), owed_(processes_, 0), threads_of_(processes_, 1) {
        const uint64_t no_errors[DECODER_COUNT] = {};
        likely_needed_ = blocks_likely_needed(no_errors, plan.decoders, 0, budget);
        last_useful_ = total_blocks_ - 1;
    }

    PointResult run() {
        PointResult result{PointCounts{}, StopReason::FRAME_CAP, 0.0};
        if (total_blocks_ == 0) return result;
        std::vector<std::thread> workers;
        if (threads_ > 1) threads_ = start_threads(threads_, workers, [this] { work(); });
        works_too_ = workers.empty();
        if (works_too_) threads_ = 1;
        std::exception_ptr failure;
        try {
            lead(result);
        } catch (...) {  // a message the program could not have sent: the threads end first
            failure = std::current_exception();
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
            last_useful_ = 0;
            room_.notify_all();
        }
        for (std::thread& worker : workers) worker.join();
        if (failure) std::rethrow_exception(failure);
        result.seconds = seconds_since_start();
        return result;
    }

private:
    // Merges, passes the messages and, alone, works the blocks until the
    // point is over; then puts down what can no longer count.
    void lead(PointResult& result) {
        std::unique_lock<std::mutex> lock(mutex_);
        all_started_ = true;  // workers wait for the others: starting many is slow beside busy ones
        room_.notify_all();
        while (!merge(lock, result)) {
            if (transport_ != nullptr) {
                lock.unlock();
                read_messages();
                hand_out();
                lock.lock();
            }
            if (works_too_) {
                work_one(lock, result);
            } else if (transport_ != nullptr) {
                const Clock::time_point poll = Clock::now() + POLL_INTERVAL;
                next_ready_.wait_until(lock, time_up_ ? poll : std::min(deadline_, poll), [this] { return next_in_order(); });
            } else if (time_up_) {
                next_ready_.wait(lock, [this] { return next_in_order(); });
            } else {
                next_ready_.wait_until(lock, deadline_, [this] { return next_in_order(); });
            }
        }
        // Every block beyond the last merged is put down, here and
        // elsewhere. The point is over without waiting for the others (one
        // may be stopped or slow): what they still send of it is dropped in
        // the points after, or by finish_points.
        last_useful_ = merged_ - 1;
        room_.notify_all();
        lock.unlock();
        for (unsigned rank = 1; rank < processes_; ++rank)
            transport_->send(rank, encoded(Kind::STOP, point_, merged_ - 1));
    }

    double seconds_since_start() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    bool next_in_order() const { return !arrived_.empty() && arrived_.begin()->first == merged_; }
    // Below, the lock is held.
    uint64_t blocks_a_run() const {
        const double blocks = seconds_a_block_ > 0 ? RUN_SECONDS / seconds_a_block_ : 1;
        return blocks >= MOST_BLOCKS_A_RUN ? MOST_BLOCKS_A_RUN : std::max<uint64_t>(1, static_cast<uint64_t>(blocks));
    }
    // No block starts beyond this one: a window beyond the merged ones, as
    // many as the threads here keep busy for a while and twice what the
    // others asked for.
    uint64_t start_limit() const {
        const uint64_t window = 4ull * threads_ * blocks_a_run() + others_window_;
        return std::min({total_blocks_, merged_ + window, merged_ + likely_needed_, last_useful_ + 1});
    }
    void arrive(uint64_t first, BlockRun&& run) {
        arrived_.emplace(first, std::move(run));
        if (first == merged_) next_ready_.notify_one();
    }
    void count_seconds(double seconds, uint64_t blocks) {
        const double per_block = seconds / static_cast<double>(blocks);
        seconds_a_block_ = seconds_a_block_ == 0 ? per_block : 0.8 * seconds_a_block_ + 0.2 * per_block;
    }
    BlockRun work_run(uint64_t first, uint64_t end) {
        BlockRun run;
        if (end - first == 1) {
            run.blocks = run_block(code_, plan_, first, frames_in_block(budget_, first), run.counts, &last_useful_);
            return run;
        }
        run.word_errors.reserve((end - first) * DECODER_COUNT);
        for (uint64_t block = first; block < end; ++block) {
            PointCounts counts;
            if (!run_block(code_, plan_, block, frames_in_block(budget_, block), counts, &last_useful_)) break;
            run.counts.add(counts);
            for (unsigned d = 0; d < DECODER_COUNT; ++d) run.word_errors.push_back(counts.decoder[d].word_errors());
            ++run.blocks;
        }
        return run;
    }

    // A thread of the lead's.
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return all_started_; });
        for (;;) {
            room_.wait(lock, [this] { return closing_ || next_block_ > last_useful_ || next_block_ < start_limit(); });
            if (closing_ || next_block_ > last_useful_) return;
            const uint64_t first = next_block_;
            next_block_ = std::min(first + blocks_a_run(), start_limit());
            const uint64_t end = next_block_;
            lock.unlock();
            const Clock::time_point run_start = Clock::now();
            BlockRun run = work_run(first, end);
            const double seconds = std::chrono::duration<double>(Clock::now() - run_start).count();
            lock.lock();
            if (run.blocks == 0) continue;
            count_seconds(seconds, run.blocks);
            arrive(first, std::move(run));
        }
    }

    // The calling thread's own block, when it works them (no thread of
    // this process beside it, so the lock stays held): merged at once when
    // it is the next in order. Timed for the window of the others.
    void work_one(std::unique_lock<std::mutex>& lock, PointResult& result) {
        if (next_block_ > last_useful_ || next_block_ >= start_limit()) {
            if (transport_ != nullptr) std::this_thread::sleep_for(STARVED_POLL_INTERVAL);  // waiting for the others
            return;
        }
        const uint64_t block = next_block_++;
        const Clock::time_point block_start = transport_ != nullptr ? Clock::now() : Clock::time_point{};
        BlockRun run = work_run(block, block + 1);
        if (run.blocks == 0) return;
        if (transport_ != nullptr) count_seconds(std::chrono::duration<double>(Clock::now() - block_start).count(), 1);
        if (block == merged_) merge_run(lock, run, result);
        else arrive(block, std::move(run));
    }

    // What has come in block order merged; true once the point is over.
    bool merge(std::unique_lock<std::mutex>& lock, PointResult& result) {
        while (!stopped_ && next_in_order()) {
            // Merged where it lies: only this thread takes runs out.
            merge_run(lock, arrived_.begin()->second, result);
            arrived_.erase(arrived_.begin());
        }
        // The clock, unless a run merged since the last look has asked it.
        const bool clock_asked = clock_asked_;
        clock_asked_ = false;
        if (!stopped_ && !time_up_ && !clock_asked && Clock::now() >= deadline_) {
            if (merged_ > 0) {
                result.stop = StopReason::TIME_CAP;
                stopped_ = true;
            } else {  // the first block alone is waited for: a point has at least one
                time_up_ = true;
                last_useful_ = 0;
                room_.notify_all();
            }
        }
        return stopped_;
    }

    // The run next in order: each block's word errors are added and the
    // stopping rule asked, as in one thread (on the clock at the end of
    // each run). When a point stops inside a run, its blocks up to the stop
    // are worked again here.
    void merge_run(std::unique_lock<std::mutex>& lock, const BlockRun& run, PointResult& result) {
        if (!works_too_) lock.unlock();
        uint64_t blocks = 0;
        bool stopped = false;
        while (!stopped && blocks < run.blocks) {
            for (unsigned d = 0; d < DECODER_COUNT; ++d) word_errors_[d] += run.word_errors_of(blocks, d);
            ++blocks;
            const double seconds = blocks < run.blocks ? 0.0 : seconds_since_start();
            stopped = point_stops(word_errors_, plan_.decoders, merged_ + blocks, total_blocks_, seconds, budget_,
                                  result.stop);
        }
        if (blocks == run.blocks) {
            result.counts.add(run.counts);
        } else {
            last_useful_ = merged_ + blocks - 1;
            for (uint64_t block = merged_; block < merged_ + blocks; ++block) {
                PointCounts counts;
                run_block(code_, plan_, block, frames_in_block(budget_, block), counts);
                result.counts.add(counts);
            }
        }
        if (!stopped && progress_ != nullptr) progress_->block_merged(result.counts, seconds_since_start(), threads_);
        if (!works_too_) lock.lock();
        merged_ += blocks;
        likely_needed_ = blocks_likely_needed(word_errors_, plan_.decoders, merged_, budget_);
        stopped_ = stopped;
        clock_asked_ = true;
        if (!stopped) room_.notify_all();
    }

    // The other processes' asks and blocks; a block's counts are read
    // outside the lock.
    void read_messages() {
        std::string bytes;
        unsigned from;
        while (transport_->receive(from, bytes)) {
            bool earlier;
            Message message = decoded(bytes, from, point_, earlier);
            if (earlier) continue;  // from a process not yet done with a point over
            if (message.kind == Kind::ASK) {
                std::lock_guard<std::mutex> lock(mutex_);
                threads_of_[from] = std::max<uint64_t>(message.first, 1);
                owed_[from] += message.count;
                others_window_ += 2 * message.count;
            } else if (message.kind == Kind::RESULT) {
                BlockRun run;
                run.blocks = 1;
                if (!unpack(message.counts, run.counts))
                    throw SharingError("process " + std::to_string(from) + " sent counts that cannot be read");
                std::lock_guard<std::mutex> lock(mutex_);
                const uint64_t block = message.first;
                if (block < merged_ || block >= next_block_ || arrived_.count(block) != 0)
                    throw SharingError("process " + std::to_string(from) + " sent block " + std::to_string(block) +
                                       ", which it was not given");
                arrive(block, std::move(run));
                ++owed_[from];
            } else {
                throw SharingError("process " + std::to_string(from) + " sent what only the lead sends");
            }
        }
    }

    // To each other process as many blocks as it is owed, in rounds of as
    // many as it has threads, so that the blocks in hand anywhere lie close
    // to the merged ones and the merge never waits for one process to work
    // through a long run alone. Block 0 always goes to this process: a
    // point keeps its first block whatever the time.
    void hand_out() {
        std::vector<std::pair<unsigned, std::pair<uint64_t, uint64_t>>> grants;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (next_block_ == 0 || time_up_) return;
            const uint64_t end = start_limit();
            for (bool gave = true; gave && next_block_ < end;) {
                gave = false;
                for (unsigned rank = 1; rank < processes_ && next_block_ < end; ++rank) {
                    if (owed_[rank] == 0) continue;
                    const uint64_t count = std::min({owed_[rank], end - next_block_, threads_of_[rank]});
                    grants.push_back({rank, {next_block_, count}});
                    next_block_ += count;
                    owed_[rank] -= count;
                    gave = true;
                }
            }
        }
        for (const auto& grant : grants)
            transport_->send(grant.first, encoded(Kind::GRANT, point_, grant.second.first, grant.second.second));
    }

    Transport* const transport_;  // none for this process alone
    const unsigned processes_;
    const uint32_t point_;
    const LabCode& code_;
    const PointPlan& plan_;
    const Budget& budget_;
    unsigned threads_;
    Progress* const progress_;
    const Clock::time_point start_, deadline_;
    const uint64_t total_blocks_;
    bool works_too_ = false;

    std::mutex mutex_;
    std::condition_variable next_ready_, room_;
    std::map<uint64_t, BlockRun> arrived_;  // finished, by first block, not yet merged
    uint64_t word_errors_[DECODER_COUNT] = {};  // of the blocks merged; the merging thread's alone
    uint64_t next_block_ = 0, merged_ = 0, likely_needed_ = 0, others_window_ = 0;
    double seconds_a_block_ = 0;  // lately, on one thread (0: none done yet)
    std::atomic<uint64_t> last_useful_{0};
    bool all_started_ = false, time_up_ = false, stopped_ = false, closing_ = false;
    bool clock_asked_ = false;  // by the stopping rule, since merge last looked
    std::vector<uint64_t> owed_;        // blocks asked for and not yet given, by process
    std::vector<uint64_t> threads_of_;  // as each process says
};

}  // namespace

PointResult run_point(const LabCode& code, const PointPlan& plan, const Budget& budget, unsigned threads,
                      Progress* progress) {
    return PointLead(nullptr, 0, code, plan, budget, threads, progress).run();
}

PointResult lead_point(Transport& transport, uint32_t point, const LabCode& code, const PointPlan& plan,
                       const Budget& budget, unsigned threads, Progress* progress) {
    return PointLead(&transport, point, code, plan, budget, threads, progress).run();
}

std::vector<uint64_t> Transport::gathered(uint64_t value) {
    std::string mine(sizeof value, '\0');
    memcpy(&mine[0], &value, sizeof value);
    for (unsigned rank = 0; rank < size(); ++rank)
        if (rank != this->rank()) send(rank, mine);
    std::vector<uint64_t> values(size(), value);
    for (unsigned rank = 0; rank < size(); ++rank) {
        if (rank == this->rank()) continue;
        std::string bytes;
        while (!receive_from(rank, bytes)) std::this_thread::sleep_for(POLL_INTERVAL);
        if (bytes.size() != sizeof value)
            throw SharingError("process " + std::to_string(rank) + " sent no value where every process sends one");
        memcpy(&values[rank], bytes.data(), sizeof value);
    }
    return values;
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
