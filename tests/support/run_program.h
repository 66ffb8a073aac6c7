// Runs the built program as a user would from a shell, with its standard
// input from a file and its output and error output captured.
#pragma once
#include <string>
#include <vector>

#include "support/files.h"

struct ProgramRun {
    std::string output;
    std::string error_output;
    int exit_status = -1;     // -1 when it did not exit by itself
    int end_signal = 0;       // the signal that ended it, if any
};

struct ProgramOptions {
    std::string working_directory;          // empty: the build folder
    std::vector<std::string> environment;   // "NAME=VALUE" sets, "NAME" unsets
    int time_limit_seconds = 120;
    std::string program = ECC16_PROGRAM;
    std::vector<std::string> arguments;     // after the program's name
    // A user to run as (root's tests drop their privileges so); -1: as the
    // test runs. When the switch fails the run ends with status 125.
    long user_id = -1;
};

// Runs without a display: DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are
// unset unless the options set them.
ProgramRun run_program(const std::string& input, const ProgramOptions& options = {});

// What a shell command writes on its standard output.
std::string command_output(const std::string& command);
