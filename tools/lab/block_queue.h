// The one scheduler of a point's blocks, for the threads of one process
// and for the processes of a team (the ranks of an MPI job). The lead
// keeps a window of blocks ahead of those merged, no further than the
// blocks the point likely needs (blocks_likely_needed): its own threads
// take runs of consecutive blocks from it, as many as take about a
// millisecond, and each other process is granted as many as it asks for
// (two for each of its threads, then one more for each block it sends
// back). The lead merges the blocks in block order and applies the
// stopping rule block by block, on its own clock; then it puts down what
// can no longer count, tells the others to stop, and goes on whatever
// they do (one stopped or slow holds back no point beyond its time cap):
// what they still send of a point over is dropped. run_point is the lead
// of a team of one: the same counts for any threads and processes.
// The messages go through a Transport: MPI in ecc16-lab-mpi
// (team_mpi.cpp), a stand-in in the tests; nothing here knows MPI.
//
// Leaves out: a process that dies (the launcher ends the run), and
// processes of different builds (every process runs the same program).
#pragma once
#include <stdint.h>

#include <stdexcept>
#include <string>
#include <vector>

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
    // Every process's value, in rank order; each process calls it at the
    // same step, before or between points. By default through the
    // messages above.
    virtual std::vector<uint64_t> gathered(uint64_t value);
};

// A message that the program could not have sent: the run cannot go on.
struct SharingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The point on `threads` threads of this process alone (on those that
// start; in the calling thread if none does, or if one is asked for). The
// first block is always merged, even after the time cap (then alone);
// blocks that can no longer count are abandoned, so the cap holds however
// many threads share the processors.
PointResult run_point(const LabCode& code, const PointPlan& plan, const Budget& budget, unsigned threads,
                      Progress* progress = nullptr);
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
