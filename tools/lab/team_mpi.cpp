// ecc16-lab-mpi's team: the ranks of its MPI job (one when run alone),
// rank 0 the lead. Only the main thread calls MPI; the messages of the
// blocks go on a communicator of their own.
#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "team.h"

namespace lab {

namespace {

class MpiTransport : public Transport {
public:
    // MPI_Comm_dup is collective, so every rank must construct its transport, and after MPI's
    // initialisation.
    MpiTransport() {
        MPI_Comm_dup(MPI_COMM_WORLD, &communicator_);
        int rank, size;
        MPI_Comm_rank(communicator_, &rank);
        MPI_Comm_size(communicator_, &size);
        rank_ = static_cast<unsigned>(rank);
        size_ = static_cast<unsigned>(size);
    }
    ~MpiTransport() override { MPI_Comm_free(&communicator_); }
    unsigned rank() const override { return rank_; }
    unsigned size() const override { return size_; }
    void send(unsigned to, const std::string& message) override {
        MPI_Send(message.data(), static_cast<int>(message.size()), MPI_BYTE, static_cast<int>(to), TAG,
                 communicator_);
    }
    bool receive(unsigned& from, std::string& message) override { return receive(MPI_ANY_SOURCE, from, message); }
    bool receive_from(unsigned from, std::string& message) override {
        unsigned source;
        return receive(static_cast<int>(from), source, message);
    }
private:
    bool receive(int source, unsigned& from, std::string& message) {
        int come = 0;
        MPI_Status status;
        // The probe returns at once, so false means that no message has come yet, and the caller
        // may go on working.
        MPI_Iprobe(source, TAG, communicator_, &come, &status);
        if (!come) return false;
        int bytes = 0;
        MPI_Get_count(&status, MPI_BYTE, &bytes);
        message.resize(static_cast<size_t>(bytes));
        // Receiving from the probed sender, not from `source`, matters under MPI_ANY_SOURCE:
        // another rank's message could otherwise match, with a length the buffer was not sized
        // for.
        MPI_Recv(&message[0], bytes, MPI_BYTE, status.MPI_SOURCE, TAG, communicator_, MPI_STATUS_IGNORE);
        from = static_cast<unsigned>(status.MPI_SOURCE);
        return true;
    }

    enum { TAG = 1 };
    MPI_Comm communicator_;
    unsigned rank_, size_;
};

// The messages between the ranks, from MPI's initialisation (the Team's
// start) to its end: one for the process, as MPI is.
std::unique_ptr<MpiTransport> transport;

}  // namespace

Team::Team(int& argc, char**& argv) {
    int provided = MPI_THREAD_SINGLE;
    // MPI may take its own arguments out of argc and argv, hence the references. FUNNELED allows
    // other threads as long as the main one makes the MPI calls.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    transport = std::make_unique<MpiTransport>();
    rank_ = transport->rank();
    size_ = transport->size();
    // The thread levels are ordered constants, so a lower one means less support. Rank 0 alone
    // prints, which gives one message for the job.
    if (provided < MPI_THREAD_FUNNELED) {
        if (rank_ == 0) fprintf(stderr, "ecc16-lab-mpi: this MPI library cannot run beside the lab's threads\n");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
}

Team::~Team() {
    // points_run_ is the last point's index plus one: after points 0 to 2 it is 3, and 2 is passed
    // on. The test for zero keeps the unsigned subtraction from wrapping.
    if (leads() && size_ > 1 && points_run_ > 0) finish_points(*transport, points_run_ - 1);
    // The transport frees its communicator, which must come before MPI_Finalize.
    transport.reset();
    MPI_Finalize();
}

const char* Team::program_name() { return "ecc16-lab-mpi"; }
const char* Team::usage_head() {
    return "Usage: mpirun [MPIRUN OPTION]... ecc16-lab-mpi [OPTION]...\n"
           "  or:  ecc16-lab-mpi [OPTION]...\n"
           "ecc16-lab shared by the ranks of an MPI job, with the same counts for any number of ranks and\n"
           "threads: each rank works out blocks of frames on its own --threads; rank 0 merges them in\n"
           "order, stops each point as one process would, and alone prints and writes the files. Run\n"
           "alone, it is ecc16-lab. See ecc16-lab-mpi(1).\n"
           "\n";
}

unsigned Team::first_differing(const std::string& outcome) {
    // Equal outcomes give equal digests, so ranks compare eight bytes instead of whole strings.
    // Each rank must make this call, as each contributes a value.
    uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (unsigned char byte : outcome) digest = (digest ^ byte) * 1099511628211ull;
    const std::vector<uint64_t> digests = transport->gathered(digest);
    for (unsigned rank = 1; rank < size_; ++rank)
        if (digests[rank] != digests[0]) return rank;
    return 0;
}

int Team::agree(int status, unsigned threads, uint64_t& all_threads) {
    int worst = status;
    // The casts carry a negative status through unsigned values and back: -1 travels as 2^64 - 1.
    // Statuses 0, 2 and 1 give 2 on every rank.
    for (uint64_t each : transport->gathered(static_cast<uint64_t>(static_cast<int64_t>(status))))
        worst = std::max(worst, static_cast<int>(static_cast<int64_t>(each)));
    all_threads = 0;
    // This second gathering must follow the first on every rank, or statuses and thread counts
    // would mix.
    for (uint64_t each : transport->gathered(threads)) all_threads += each;
    return worst;
}

PointResult Team::run_point(uint32_t point, const LabCode& code, const PointPlan& plan, const Budget& budget,
                            unsigned threads, Progress* progress) {
    if (size_ == 1) return lab::run_point(code, plan, budget, threads, progress);
    // Recorded before the work starts, for the destructor's finish_points.
    points_run_ = point + 1;
    if (leads()) return lead_point(*transport, point, code, plan, budget, threads, progress);
    work_point(*transport, point, code, plan, budget, threads);
    // A placeholder with zero counts: the merged result exists on the lead alone.
    return PointResult{PointCounts{}, StopReason::FRAME_CAP, 0.0};
}

void Team::abort(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    exit(status);  // not reached
}

}  // namespace lab
