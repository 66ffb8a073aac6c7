// The command line of the Linux program, read by its pure rule: a table of
// argument lists and what each asks for.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/linux/options.h"

namespace {

// Puts a table of command lines through read_host_options() and compares each result with its row.
// The loop sets the program's name before the row's arguments, as main() receives them, and builds
// the same line as text to name the row in a failure. How much of a row is compared depends on its
// action: a run is checked in all its settings, a mistake in its message, and help or version in
// the action alone.
struct Case {
    std::vector<const char*> arguments;
    HostOptions::Action action;
    DisplayChoice display;
    bool full_screen;
    // Null when the command line names no folder.
    const char* pictures_folder;
    const char* problem;  // the line that names a mistake
};

TEST(HostOptions, TableOfCommandLines) {
    const auto RUN = HostOptions::RUN, HELP = HostOptions::SHOW_HELP, VERSION = HostOptions::SHOW_VERSION,
               BAD = HostOptions::BAD_COMMAND_LINE;
    const auto AUTO = DisplayChoice::AUTOMATIC, WINDOW = DisplayChoice::WINDOW,
               TERMINAL = DisplayChoice::TERMINAL, NONE = DisplayChoice::NONE;
    // The order of arguments counts: --help before --bogus gives help, --bogus before --help is a
    // mistake. Two different displays are reported ahead of a clash with --fullscreen, --pictures
    // takes whatever argument comes next as its folder, and after -- even -h is an unexpected
    // argument.
    const Case cases[] = {
        {{}, RUN, AUTO, false, nullptr, nullptr},
        {{"--help"}, HELP, AUTO, false, nullptr, nullptr},
        {{"-h"}, HELP, AUTO, false, nullptr, nullptr},
        {{"--version"}, VERSION, AUTO, false, nullptr, nullptr},
        {{"-V"}, VERSION, AUTO, false, nullptr, nullptr},
        {{"--window", "--help"}, HELP, WINDOW, false, nullptr, nullptr},
        {{"--help", "--bogus"}, HELP, AUTO, false, nullptr, nullptr},
        {{"--bogus", "--help"}, BAD, AUTO, false, nullptr, "unknown option '--bogus'"},
        {{"--window"}, RUN, WINDOW, false, nullptr, nullptr},
        {{"--terminal"}, RUN, TERMINAL, false, nullptr, nullptr},
        {{"--no-display"}, RUN, NONE, false, nullptr, nullptr},
        {{"--window", "--window"}, RUN, WINDOW, false, nullptr, nullptr},
        {{"--window", "--terminal"}, BAD, WINDOW, false, nullptr, "--window and --terminal cannot be used together"},
        {{"--no-display", "--fullscreen", "--window"}, BAD, NONE, true, nullptr,
         "--no-display and --window cannot be used together"},
        {{"--fullscreen"}, RUN, AUTO, true, nullptr, nullptr},
        {{"--fullscreen", "--window"}, RUN, WINDOW, true, nullptr, nullptr},
        {{"--fullscreen", "--terminal"}, BAD, TERMINAL, true, nullptr,
         "--fullscreen is for the window; it cannot be used with --terminal"},
        {{"--no-display", "--fullscreen"}, BAD, NONE, true, nullptr,
         "--fullscreen is for the window; it cannot be used with --no-display"},
        {{"--pictures", "/tmp/p"}, RUN, AUTO, false, "/tmp/p", nullptr},
        {{"--pictures=/tmp/q", "--no-display"}, RUN, NONE, false, "/tmp/q", nullptr},
        {{"--pictures", "--window"}, RUN, AUTO, false, "--window", nullptr},  // a folder of that name
        {{"--pictures"}, BAD, AUTO, false, nullptr, "--pictures needs a folder"},
        {{"--pictures="}, BAD, AUTO, false, nullptr, "--pictures needs a folder"},
        {{"--pictures", ""}, BAD, AUTO, false, nullptr, "--pictures needs a folder"},
        {{"--"}, RUN, AUTO, false, nullptr, nullptr},
        {{"--no-display", "--"}, RUN, NONE, false, nullptr, nullptr},
        {{"--", "--window"}, BAD, AUTO, false, nullptr, "unexpected argument '--window'"},
        {{"--", "-h"}, BAD, AUTO, false, nullptr, "unexpected argument '-h'"},
        {{"-"}, BAD, AUTO, false, nullptr, "unexpected argument '-'"},
        {{"hubble.pcx"}, BAD, AUTO, false, nullptr, "unexpected argument 'hubble.pcx'"},
        {{"--Window"}, BAD, AUTO, false, nullptr, "unknown option '--Window'"},
        {{"-x"}, BAD, AUTO, false, nullptr, "unknown option '-x'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"ecc16"};
        std::string line = "ecc16";
        for (const char* argument : c.arguments) argv.push_back(argument), line += std::string(" ") + argument;
        // The count includes the program's name, so "--pictures /tmp/p" gives 3; no null pointer
        // follows the last argument here, so the count alone marks the end.
        const HostOptions options = read_host_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.action, c.action) << line;
        // The message is compared as text. The display, full-screen and folder columns of such a
        // row are not checked.
        if (c.action == BAD) {
            EXPECT_STREQ(options.problem, c.problem) << line;
            continue;
        }
        // For help and version the settings are not compared either: the WINDOW in the row of
        // "--window --help" has no effect on the result.
        if (c.action != RUN) continue;
        EXPECT_EQ(options.display, c.display) << line;
        EXPECT_EQ(options.full_screen, c.full_screen) << line;
        // A row without a folder wants a null pointer, so an empty string in its place fails.
        if (c.pictures_folder == nullptr) EXPECT_EQ(options.pictures_folder, nullptr) << line;
        else EXPECT_STREQ(options.pictures_folder, c.pictures_folder) << line;
    }
}

}  // namespace
