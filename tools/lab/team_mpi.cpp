// ecc16-lab-mpi's team: the ranks of its MPI job (one when run alone),
// rank 0 the lead. Only the main thread calls MPI; the messages of the
// blocks go on a communicator of their own.
#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "team.h"

namespace lab {

namespace {

class MpiTransport : public Transport {
public:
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
    MPI_Comm communicator() const { return communicator_; }

private:
    bool receive(int source, unsigned& from, std::string& message) {
        int come = 0;
        MPI_Status status;
        MPI_Iprobe(source, TAG, communicator_, &come, &status);
        if (!come) return false;
        int bytes = 0;
        MPI_Get_count(&status, MPI_BYTE, &bytes);
        message.resize(static_cast<size_t>(bytes));
        MPI_Recv(&message[0], bytes, MPI_BYTE, status.MPI_SOURCE, TAG, communicator_, MPI_STATUS_IGNORE);
        from = static_cast<unsigned>(status.MPI_SOURCE);
        return true;
    }

    enum { TAG = 1 };
    MPI_Comm communicator_;
    unsigned rank_, size_;
};

}  // namespace

Team::Team(int& argc, char**& argv) {
    int provided = MPI_THREAD_SINGLE;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    auto transport = std::make_unique<MpiTransport>();
    rank_ = transport->rank();
    size_ = transport->size();
    if (provided < MPI_THREAD_FUNNELED) {
        if (rank_ == 0) fprintf(stderr, "ecc16-lab-mpi: this MPI library cannot run beside the lab's threads\n");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    transport_ = std::move(transport);
}

Team::~Team() {
    if (leads() && size_ > 1 && points_run_ > 0) finish_points(*transport_, points_run_ - 1);
    transport_.reset();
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
    uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (unsigned char byte : outcome) digest = (digest ^ byte) * 1099511628211ull;
    std::vector<uint64_t> digests(size_);
    MPI_Allgather(&digest, 1, MPI_UINT64_T, digests.data(), 1, MPI_UINT64_T,
                  static_cast<MpiTransport&>(*transport_).communicator());
    for (unsigned rank = 1; rank < size_; ++rank)
        if (digests[rank] != digests[0]) return rank;
    return 0;
}

int Team::agree(int status, unsigned threads, uint64_t& all_threads) {
    MPI_Comm communicator = static_cast<MpiTransport&>(*transport_).communicator();
    int worst = status;
    MPI_Allreduce(&status, &worst, 1, MPI_INT, MPI_MAX, communicator);
    uint64_t mine = threads;
    MPI_Allreduce(&mine, &all_threads, 1, MPI_UINT64_T, MPI_SUM, communicator);
    return worst;
}

PointResult Team::run_point(uint32_t point, const LabCode& code, const PointPlan& plan, const Budget& budget,
                            unsigned threads, Progress* progress) {
    if (size_ == 1) return lab::run_point(code, plan, budget, threads, progress);
    points_run_ = point + 1;
    if (leads()) return lead_point(*transport_, point, code, plan, budget, threads, progress);
    work_point(*transport_, point, code, plan, budget, threads);
    return PointResult{PointCounts{}, StopReason::FRAME_CAP, 0.0};
}

void Team::abort(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    exit(status);  // not reached
}

}  // namespace lab
