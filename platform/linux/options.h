// The command line of the Linux program (options.cpp), read by a pure rule:
// which display shows mode 13h, full screen, the pictures' folder, or help.
// What each choice does is for the entry point; nothing here reads the
// environment or touches a file.
#pragma once

// Where mode 13h shows. The automatic choice is a window, else the
// terminal, else nothing.
enum class DisplayChoice { AUTOMATIC, WINDOW, TERMINAL, NONE };

struct HostOptions {
    enum Action { RUN, SHOW_HELP, SHOW_VERSION, BAD_COMMAND_LINE };
    Action action = RUN;
    DisplayChoice display = DisplayChoice::AUTOMATIC;
    bool full_screen = false;
    const char* pictures_folder = nullptr;  // nullptr: the usual places
    const char* problem = nullptr;          // what is wrong, for BAD_COMMAND_LINE
    const char* problem_argument = nullptr; // the argument it is about, if any
};

// Reads argv[1] to argv[argument_count - 1]. --help and --version win over
// anything after them, as they are acted on first; the first mistake ends
// the reading.
HostOptions read_host_options(int argument_count, const char* const* arguments);

// The text of --help, and of a mistaken command line on standard error.
extern const char HOST_USAGE[];
