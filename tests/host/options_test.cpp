// The command line of the Linux program, read by its pure rule: a table of
// argument lists and what each asks for.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/linux/options.h"

namespace {

struct Case {
    std::vector<const char*> arguments;
    HostOptions::Action action;
    DisplayChoice display;
    bool full_screen;
    const char* pictures_folder;
    const char* problem_argument;
};

TEST(HostOptions, TableOfCommandLines) {
    const auto RUN = HostOptions::RUN, HELP = HostOptions::SHOW_HELP, VERSION = HostOptions::SHOW_VERSION,
               BAD = HostOptions::BAD_COMMAND_LINE;
    const auto AUTO = DisplayChoice::AUTOMATIC, WINDOW = DisplayChoice::WINDOW,
               TERMINAL = DisplayChoice::TERMINAL, NONE = DisplayChoice::NONE;
    const Case cases[] = {
        {{}, RUN, AUTO, false, nullptr, nullptr},
        {{"--help"}, HELP, AUTO, false, nullptr, nullptr},
        {{"--version"}, VERSION, AUTO, false, nullptr, nullptr},
        {{"--window", "--help"}, HELP, WINDOW, false, nullptr, nullptr},
        {{"--help", "--bogus"}, HELP, AUTO, false, nullptr, nullptr},
        {{"--bogus", "--help"}, BAD, AUTO, false, nullptr, "--bogus"},
        {{"--window"}, RUN, WINDOW, false, nullptr, nullptr},
        {{"--terminal"}, RUN, TERMINAL, false, nullptr, nullptr},
        {{"--no-display"}, RUN, NONE, false, nullptr, nullptr},
        {{"--window", "--window"}, RUN, WINDOW, false, nullptr, nullptr},
        {{"--window", "--terminal"}, BAD, WINDOW, false, nullptr, "--terminal"},
        {{"--fullscreen"}, RUN, AUTO, true, nullptr, nullptr},
        {{"--fullscreen", "--window"}, RUN, WINDOW, true, nullptr, nullptr},
        {{"--fullscreen", "--terminal"}, BAD, TERMINAL, true, nullptr, "--terminal"},
        {{"--no-display", "--fullscreen"}, BAD, NONE, true, nullptr, "--no-display"},
        {{"--pictures", "/tmp/p"}, RUN, AUTO, false, "/tmp/p", nullptr},
        {{"--pictures=/tmp/q", "--no-display"}, RUN, NONE, false, "/tmp/q", nullptr},
        {{"--pictures", "--window"}, RUN, AUTO, false, "--window", nullptr},  // a folder of that name
        {{"--pictures"}, BAD, AUTO, false, nullptr, "--pictures"},
        {{"--pictures="}, BAD, AUTO, false, nullptr, "--pictures"},
        {{"-h"}, BAD, AUTO, false, nullptr, "-h"},
        {{"--"}, BAD, AUTO, false, nullptr, "--"},
        {{"hubble.pcx"}, BAD, AUTO, false, nullptr, "hubble.pcx"},
        {{"--Window"}, BAD, AUTO, false, nullptr, "--Window"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"ecc16"};
        std::string line = "ecc16";
        for (const char* argument : c.arguments) argv.push_back(argument), line += std::string(" ") + argument;
        const HostOptions options = read_host_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.action, c.action) << line;
        if (c.action == BAD) {
            ASSERT_NE(options.problem, nullptr) << line;
            ASSERT_NE(options.problem_argument, nullptr) << line;
            EXPECT_STREQ(options.problem_argument, c.problem_argument) << line;
            continue;
        }
        if (c.action != RUN) continue;
        EXPECT_EQ(options.display, c.display) << line;
        EXPECT_EQ(options.full_screen, c.full_screen) << line;
        if (c.pictures_folder == nullptr) EXPECT_EQ(options.pictures_folder, nullptr) << line;
        else EXPECT_STREQ(options.pictures_folder, c.pictures_folder) << line;
    }
}

}  // namespace
