// ecc16-lab's team: this process alone, with no messages to pass.
#include <stdlib.h>

#include "team.h"

namespace lab {

Team::Team(int&, char**&) {}
Team::~Team() = default;

const char* Team::program_name() { return "ecc16-lab"; }
const char* Team::usage_head() { return "Usage: ecc16-lab [OPTION]...\n"; }

unsigned Team::first_differing(const std::string&) { return 0; }

// With a single process the worst status is its own and the total is its own count: 8 threads give
// 8.
int Team::agree(int status, unsigned threads, uint64_t& all_threads) {
    all_threads = threads;
    return status;
}

PointResult Team::run_point(uint32_t, const LabCode& code, const PointPlan& plan, const Budget& budget,
                            unsigned threads, Progress* progress) {
    // The qualifier picks the free function, since a bare name would find this member. The point's
    // index goes unused.
    return lab::run_point(code, plan, budget, threads, progress);
}

void Team::abort(int status) { exit(status); }

}  // namespace lab
