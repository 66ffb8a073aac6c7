// A point shared among processes counts what one process counts: the
// processes are threads here, their messages in mailboxes that keep the
// order between two of them and shuffle the rest, as MPI may. Also the
// counts as bytes, read back exactly, and messages the program could not
// have sent refused.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "code_tables.h"
#include "block_queue.h"
#include "simulate.h"
#include "tables_fixture.h"

namespace {

// Each process's mail, by sender.
class Mailboxes {
public:
    explicit Mailboxes(unsigned processes) : boxes_(processes, std::vector<std::deque<std::string>>(processes)) {}
    void post(unsigned from, unsigned to, const std::string& message) {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_[to][from].push_back(message);
    }
    // From a sender picked by `pick` among those with mail, or from `only`.
    bool fetch(unsigned to, unsigned& from, std::string& message, std::mt19937_64& random, int only = -1) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<unsigned> senders;
        for (unsigned sender = 0; sender < boxes_[to].size(); ++sender)
            if (!boxes_[to][sender].empty() && (only < 0 || sender == static_cast<unsigned>(only)))
                senders.push_back(sender);
        if (senders.empty() || random() % 3 == 0) return false;  // late mail
        from = senders[random() % senders.size()];
        message = boxes_[to][from].front();
        boxes_[to][from].pop_front();
        return true;
    }

    bool has_mail(unsigned to) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& box : boxes_[to])
            if (!box.empty()) return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<std::deque<std::string>>> boxes_;
};

class ThreadTransport : public lab::Transport {
public:
    ThreadTransport(Mailboxes& mail, unsigned rank, unsigned size) : mail_(mail), rank_(rank), size_(size),
                                                                       random_(rank * 7919 + 1) {}
    unsigned rank() const override { return rank_; }
    unsigned size() const override { return size_; }
    void send(unsigned to, const std::string& message) override { mail_.post(rank_, to, message); }
    bool receive(unsigned& from, std::string& message) override { return mail_.fetch(rank_, from, message, random_); }
    bool receive_from(unsigned from, std::string& message) override {
        unsigned sender;
        return mail_.fetch(rank_, sender, message, random_, static_cast<int>(from));
    }

private:
    Mailboxes& mail_;
    unsigned rank_, size_;
    std::mt19937_64 random_;
};

struct Sharing : testing::Test {
    static void SetUpTestSuite() {
        code.reset(new lab::LabCode(program_code()));
        tables = code->tables;
    }
    static void TearDownTestSuite() { code.reset(); }

    // The points, one after the other, on `processes` processes of
    // `threads` threads each: the lead's results.
    static std::vector<lab::PointResult> shared(const std::vector<lab::PointPlan>& plans, const lab::Budget& budget,
                                                unsigned processes, unsigned threads) {
        Mailboxes mail(processes);
        std::vector<std::thread> others;
        for (unsigned rank = 1; rank < processes; ++rank)
            others.emplace_back([&, rank] {
                ThreadTransport transport(mail, rank, processes);
                for (uint32_t k = 0; k < plans.size(); ++k)
                    lab::work_point(transport, k, *code, plans[k], budget, threads);
            });
        ThreadTransport transport(mail, 0, processes);
        std::vector<lab::PointResult> results;
        for (uint32_t k = 0; k < plans.size(); ++k)
            results.push_back(lab::lead_point(transport, k, *code, plans[k], budget, threads));
        lab::finish_points(transport, static_cast<uint32_t>(plans.size() - 1));
        for (std::thread& other : others) other.join();
        return results;
    }
    static lab::CodeTables tables;
    static std::unique_ptr<lab::LabCode> code;
};
lab::CodeTables Sharing::tables;
std::unique_ptr<lab::LabCode> Sharing::code;

// Points that stop at their word errors after many blocks, at the frame
// cap in a cut block, and under importance sampling (sums of weights,
// whose rounding depends on the order they are added in), run one after
// the other as a run does: every count, weight and reason for stopping
// the same as one process gives, for any processes and threads.
TEST_F(Sharing, CountsAndStopsAsOneProcess) {
    struct Case {
        const char* name;
        lab::ChannelSetup channel;
        lab::Method method;
        uint64_t word_errors, frames;
    };
    const Case cases[] = {
        {"bsc 3e-3, word errors", lab::bsc_setup(3e-3), lab::Method::MONTE_CARLO, 60, 10000000000ull},
        {"awgn 6 dB, word errors", lab::awgn_setup(6.0), lab::Method::MONTE_CARLO, 25, 10000000000ull},
        {"bsc 0.01, frame cap", lab::bsc_setup(0.01), lab::Method::MONTE_CARLO, 1000000, 5 * lab::BLOCK_FRAMES + 17},
        {"importance, bsc 1e-5", lab::bsc_setup(1e-5), lab::Method::IMPORTANCE_SAMPLING, 150000, 10000000000ull},
    };
    for (const Case& c : cases) {
        lab::Budget budget;
        budget.max_word_errors = c.word_errors;
        budget.max_frames = c.frames;
        budget.max_seconds = 1e9;
        // Two points of the same channel with different streams.
        const std::vector<lab::PointPlan> plans = {lab::point_plan(*code, c.channel, c.method, 3, 1),
                                                   lab::point_plan(*code, c.channel, c.method, 3, 2)};
        std::vector<lab::PointResult> alone;
        for (const lab::PointPlan& plan : plans) alone.push_back(lab::run_point(*code, plan, budget, 2));
        ASSERT_GE(alone[0].counts.frames, 4u * lab::BLOCK_FRAMES) << c.name << ": too few blocks to share";
        const struct {
            unsigned processes, threads;
        } teams[] = {{1, 3}, {2, 1}, {3, 2}, {5, 1}};
        for (const auto& team : teams) {
            const std::vector<lab::PointResult> together = shared(plans, budget, team.processes, team.threads);
            for (size_t k = 0; k < plans.size(); ++k) {
                EXPECT_TRUE(together[k].counts == alone[k].counts)
                    << c.name << ", point " << k << ": " << team.processes << " processes of " << team.threads
                    << " threads, " << together[k].counts.frames << " frames against " << alone[k].counts.frames;
                EXPECT_EQ(together[k].stop, alone[k].stop) << c.name << ", " << team.processes << " processes";
            }
        }
    }
}

// The time cap: the first block is kept, alone once the time is up, as in
// one process.
TEST_F(Sharing, TheTimeCapKeepsTheFirstBlock) {
    lab::Budget budget;
    budget.max_seconds = 1e-6;
    const std::vector<lab::PointPlan> plans = {lab::point_plan(*code, lab::awgn_setup(12), lab::Method::MONTE_CARLO, 1, 1)};
    for (unsigned processes : {2u, 3u}) {
        const lab::PointResult result = shared(plans, budget, processes, 2)[0];
        EXPECT_EQ(result.stop, lab::StopReason::TIME_CAP);
        EXPECT_EQ(result.counts.frames, lab::BLOCK_FRAMES);
    }
}

// A process stopped (SIGSTOP) while it holds blocks: the lead ends each
// point at its time cap all the same, the next one too, with the counts
// of whole blocks in block order, those one process counts over as many
// frames; once the process goes on, it puts its blocks down.
TEST_F(Sharing, AStoppedProcessHoldsNoPointBeyondItsTimeCap) {
    // Its first result is held until it is let go.
    class Stopping : public ThreadTransport {
    public:
        using ThreadTransport::ThreadTransport;
        void send(unsigned to, const std::string& message) override {
            if (message[0] == 2) {  // a block's counts
                std::unique_lock<std::mutex> lock(mutex_);
                stopped_ = true;
                gone_on_.wait(lock, [this] { return let_go_; });
            }
            ThreadTransport::send(to, message);
        }
        bool stopped() {
            std::lock_guard<std::mutex> lock(mutex_);
            return stopped_;
        }
        void let_go() {
            std::lock_guard<std::mutex> lock(mutex_);
            let_go_ = true;
            gone_on_.notify_all();
        }

    private:
        std::mutex mutex_;
        std::condition_variable gone_on_;
        bool stopped_ = false, let_go_ = false;
    };
    const std::vector<lab::PointPlan> plans = {lab::point_plan(*code, lab::awgn_setup(12), lab::Method::MONTE_CARLO, 1, 1),
                                               lab::point_plan(*code, lab::awgn_setup(12), lab::Method::MONTE_CARLO, 1, 2)};
    // The time cap leaves the process time to work its first block however
    // slow the machine (a sanitizer's build on two loaded cores takes more
    // than half a second for one): ten times one block's time here.
    const auto block_start = std::chrono::steady_clock::now();
    lab::PointCounts one_block;
    ASSERT_TRUE(lab::run_block(*code, plans[0], 0, lab::BLOCK_FRAMES, one_block));
    const double block_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - block_start).count();
    lab::Budget budget;
    budget.max_seconds = 0.5 + 10 * block_seconds;
    Mailboxes mail(2);
    Stopping stopping(mail, 1, 2);
    std::thread other([&] {
        for (uint32_t k = 0; k < plans.size(); ++k) lab::work_point(stopping, k, *code, plans[k], budget, 1);
    });
    // Were the lead to wait for it, the process would be let go after a
    // while, so that the test fails rather than hangs.
    std::atomic<bool> lead_done{false}, waited_for{false};
    std::thread watch([&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(60 + 4 * budget.max_seconds);
        while (!lead_done && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!lead_done) {
            waited_for = true;
            stopping.let_go();
        }
    });
    ThreadTransport transport(mail, 0, 2);
    std::vector<lab::PointResult> results;
    for (uint32_t k = 0; k < plans.size(); ++k) results.push_back(lab::lead_point(transport, k, *code, plans[k], budget, 2));
    lead_done = true;
    watch.join();
    EXPECT_FALSE(waited_for) << "the lead waited for the stopped process";
    EXPECT_TRUE(stopping.stopped()) << "the process was given blocks and stopped";
    stopping.let_go();
    lab::finish_points(transport, 1);
    other.join();
    for (size_t k = 0; k < plans.size(); ++k) {
        EXPECT_EQ(results[k].stop, lab::StopReason::TIME_CAP) << "point " << k;
        ASSERT_GT(results[k].counts.frames, 0u);
        EXPECT_EQ(results[k].counts.frames % lab::BLOCK_FRAMES, 0u) << "whole blocks";
        lab::Budget as_many = budget;
        as_many.max_frames = results[k].counts.frames;
        as_many.max_seconds = 1e9;
        EXPECT_TRUE(lab::run_point(*code, plans[k], as_many, 1).counts == results[k].counts) << "point " << k;
    }
}

TEST_F(Sharing, CountsAsBytesReadBackExactly) {
    lab::PointCounts monte_carlo, importance, nothing;
    ASSERT_TRUE(lab::run_block(*code, lab::point_plan(*code, lab::awgn_setup(1), lab::Method::MONTE_CARLO, 1, 1), 0, 5000,
                               monte_carlo));
    ASSERT_TRUE(lab::run_block(*code, lab::point_plan(*code, lab::awgn_setup(6), lab::Method::IMPORTANCE_SAMPLING, 1, 1), 0,
                               5000, importance));
    struct Case {
        const char* name;
        const lab::PointCounts& counts;
        size_t entry_bytes;  // an outcome's place, its frames and, weighted, its two sums
    };
    const Case cases[] = {{"monte carlo", monte_carlo, 10}, {"importance", importance, 26}, {"nothing", nothing, 10}};
    for (const Case& c : cases) {
        const std::string bytes = lab::packed(c.counts);
        lab::PointCounts back;
        ASSERT_TRUE(lab::unpack(bytes, back)) << c.name;
        EXPECT_TRUE(back == c.counts) << c.name;
        EXPECT_LT(bytes.size(), sizeof(lab::PointCounts) / 2) << c.name;
        // Cut anywhere but between entries, the bytes are refused.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            if (cut < 9 || (cut - 9) % c.entry_bytes != 0)
                EXPECT_FALSE(lab::unpack(bytes.substr(0, cut), back)) << c.name << ", cut at " << cut;
    }
    // An outcome's place repeated, or beyond every decoder's, is refused.
    const std::string bytes = lab::packed(monte_carlo);
    ASSERT_GE(bytes.size(), 19u);
    lab::PointCounts back;
    EXPECT_FALSE(lab::unpack(bytes + bytes.substr(9, 10), back));
    std::string beyond = bytes.substr(0, 19);
    const uint16_t beyond_every_place = lab::DECODER_COUNT * lab::OUTCOMES;
    memcpy(&beyond[9], &beyond_every_place, sizeof beyond_every_place);
    EXPECT_FALSE(lab::unpack(beyond, back));
}

// A process at another point than the lead's ends the run with a message;
// the next point goes on with it.
TEST_F(Sharing, AProcessAtAnotherPointIsRefused) {
    lab::Budget budget;  // a point that lasts until the lead has heard from the other
    budget.max_frames = 100 * lab::BLOCK_FRAMES;
    const lab::PointPlan plan = lab::point_plan(*code, lab::awgn_setup(12), lab::Method::MONTE_CARLO, 1, 1);
    Mailboxes mail(2);
    std::thread ahead([&] {
        ThreadTransport transport(mail, 1, 2);
        try {
            lab::work_point(transport, 1, *code, plan, budget, 1);
        } catch (const lab::SharingError& error) {
            ADD_FAILURE() << "the process ahead: " << error.what();
        }
    });
    while (!mail.has_mail(0)) std::this_thread::yield();  // its first word is at hand
    ThreadTransport transport(mail, 0, 2);
    try {
        lab::lead_point(transport, 0, *code, plan, budget, 1);
        ADD_FAILURE() << "no error";
    } catch (const lab::SharingError& error) {
        EXPECT_STREQ(error.what(), "process 1 is at point 2, this one at point 1");
    }
    lab::Budget one_block = budget;
    one_block.max_frames = lab::BLOCK_FRAMES;
    const lab::PointResult next = lab::lead_point(transport, 1, *code, plan, one_block, 1);
    EXPECT_EQ(next.stop, lab::StopReason::FRAME_CAP);
    EXPECT_EQ(next.counts.frames, one_block.max_frames);
    ahead.join();
}

// What every process agrees on before the first point (its outcome of the
// command line, the worst status, the threads): each process's value, in
// rank order, on every process, however late the mail.
TEST(Transport, EveryProcessGathersEveryValueInRankOrder) {
    for (unsigned processes : {1u, 2u, 5u}) {
        Mailboxes mail(processes);
        std::vector<std::vector<uint64_t>> gathered(processes);
        std::vector<std::thread> each;
        for (unsigned rank = 0; rank < processes; ++rank)
            each.emplace_back([&, rank] {
                ThreadTransport transport(mail, rank, processes);
                gathered[rank] = transport.gathered(1000 + 7 * rank);
                gathered[rank].push_back(transport.gathered(rank == 1 ? 3 : 0)[1 % processes]);
            });
        for (std::thread& thread : each) thread.join();
        std::vector<uint64_t> expected;
        for (unsigned rank = 0; rank < processes; ++rank) expected.push_back(1000 + 7 * rank);
        expected.push_back(processes > 1 ? 3 : 0);
        for (unsigned rank = 0; rank < processes; ++rank)
            EXPECT_EQ(gathered[rank], expected) << processes << " processes, process " << rank;
        for (unsigned rank = 0; rank < processes; ++rank) EXPECT_FALSE(mail.has_mail(rank));
    }
}

}  // namespace
