// One point's blocks shared among processes (the ranks of an MPI job),
// with the counts one process gives. Process 0, the lead, is a work queue:
// it hands out blocks in order, first to its own threads, then to each
// other process as many as that one asks for (two for each of its
// threads, then one more for each block it sends back), never further than
// a window beyond the blocks merged. It merges them in block order and
// applies the stopping rule as run_point does, on its own clock; then it
// tells the others to stop and goes on, whatever they do (one stopped or
// slow holds back no point beyond its time cap): what they still send of
// a point over is dropped.
// The messages go through a Transport: MPI in ecc16-lab-mpi
// (team_mpi.cpp), a stand-in in the tests; nothing here knows MPI.
//
// Leaves out: a process that dies (the launcher ends the run), and
// processes of different builds (every process runs the same program).
#pragma once
#include <stdint.h>

#include <stdexcept>
#include <string>

#include "simulate.h"

namespace lab {

// Messages between processes, each whole, in the order sent between any
// two of them.
class Transport {
public:
    virtual ~Transport() = default;
    virtual unsigned rank() const = 0;  // 0 leads
    virtual unsigned size() const = 0;
    virtual void send(unsigned to, const std::string& message) = 0;
    // The next message come from any process, without waiting; false if none.
    virtual bool receive(unsigned& from, std::string& message) = 0;
    // The next message come from this process, without waiting.
    virtual bool receive_from(unsigned from, std::string& message) = 0;
};

// A message that the program could not have sent: the run cannot go on.
struct SharingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// On the lead, for each point in turn: the point's result, as run_point
// gives it with the same budget. `point` numbers the points of the run,
// the same on every process.
PointResult lead_point(Transport& transport, uint32_t point, const LabCode& code, const PointPlan& plan,
                       const Budget& budget, unsigned threads, Progress* progress = nullptr);
// On the lead, once the last point is over: waits until every other
// process has put down its blocks, dropping what they still send.
void finish_points(Transport& transport, uint32_t last_point);
// On every other process, for each point in turn: its share of the blocks,
// until the lead stops the point.
void work_point(Transport& transport, uint32_t point, const LabCode& code, const PointPlan& plan,
                const Budget& budget, unsigned threads);

}  // namespace lab
