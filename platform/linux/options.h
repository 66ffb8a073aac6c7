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
    char problem[160] = "";                 // what is wrong, for BAD_COMMAND_LINE
};

// Reads argv[1] to argv[argument_count - 1]. --help and --version (-h,
// -V) win over anything after them, as they are acted on first; "--" ends
// the options; the first mistake ends the reading, and problem says what
// it is in a line of its own, naming the argument.
HostOptions read_host_options(int argument_count, const char* const* arguments);

// The text of --help.
extern const char HOST_USAGE[];
