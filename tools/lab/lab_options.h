// The command line of ecc16-lab (and ecc16-lab-mpi), read by a pure rule
// into one struct: the codes, the points, what to do, the measurement's
// caps and the outputs' names. What each choice does is for the program (ecc16_lab.cpp);
// nothing here reads the environment, touches a file or speaks to a team.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "linear_code.h"
#include "report.h"
#include "simulate.h"

namespace lab {

constexpr unsigned MOST_POINTS = 1000;
constexpr uint64_t MOST_THREADS = 1024;

struct LabOptions {
    enum Action { RUN, SHOW_HELP, SHOW_VERSION, SHOW_CODE_LIST, BAD_COMMAND_LINE };
    Action action = RUN;
    std::string problem;  // what is wrong, for BAD_COMMAND_LINE
    // The codes measured, in the order given: without --code, the
    // program's. --code A,B,... is several codes when every piece is a
    // name; else the whole is one code's rows.
    std::vector<codes::LinearCode> codes;
    std::vector<Point> points;  // without --bsc or --awgn, 0 to 10 dB over AWGN
    bool exact_only = false, check = false, quiet = false;
    std::string tsv_path, svg_path;  // empty: not written
    Budget budget;
    uint64_t seed = 1, threads = 1;
    double confidence = 0.99;
    Method method = Method::MONTE_CARLO;
};

// Reads argv[1] to argv[argument_count - 1], threads being default_threads
// unless --threads says. --help and --version (-h, -V) win over anything
// after them, as they are acted on first; "--" ends the options; the
// first mistake ends the reading, and problem says what it is, naming the
// argument (program_name in "takes options only").
LabOptions read_lab_options(int argument_count, const char* const* arguments, const char* program_name,
                            uint64_t default_threads);

// What every process of a team must have alike to run: every option but
// --threads, the numbers exactly.
std::string options_to_agree(const LabOptions& options);

}  // namespace lab
