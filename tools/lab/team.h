// The processes that share a run of the lab. ecc16-lab is one process
// (team_alone.cpp); ecc16-lab-mpi is every rank of its MPI job, or one
// when run alone (team_mpi.cpp): the same program otherwise, and the same
// counts. One process, the lead, merges each point's blocks, applies the
// stopping rule, and alone prints and writes the files; the others work
// out blocks and say nothing.
#pragma once
#include <stdint.h>

#include <string>

#include "block_queue.h"
#include "simulate.h"

namespace lab {

class Team {
public:
    // Joins the team (MPI: its initialisation); first thing in main.
    Team(int& argc, char**& argv);
    // Leaves it, once every process is done (the lead waiting for the
    // others to put down the blocks of the last point).
    ~Team();
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    static const char* program_name();  // "ecc16-lab", "ecc16-lab-mpi"
    // The usage's first lines: how the program is started.
    static const char* usage_head();

    bool leads() const { return rank_ == 0; }
    unsigned processes() const { return size_; }
    // Before anything else, on every process, with what it made of its
    // command line: the first process whose outcome differs from the
    // lead's, or 0 when every one has the same.
    unsigned first_differing(const std::string& outcome);
    // Before the first point, on every process: the worst status of all
    // (0 when every one may go on), and every process's threads added up.
    int agree(int status, unsigned threads, uint64_t& all_threads);
    // On every process, for each point in turn: the point's result on the
    // lead, an empty one on the others once the lead has stopped it.
    PointResult run_point(uint32_t point, const LabCode& code, const PointPlan& plan, const Budget& budget,
                          unsigned threads, Progress* progress);
    // Ends every process at once with this status, whatever they are doing.
    [[noreturn]] void abort(int status);

private:
    unsigned rank_ = 0, size_ = 1;
    uint32_t points_run_ = 0;
};

}  // namespace lab
