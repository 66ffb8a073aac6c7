// The program started from a real terminal (tmux) on a real X server (an
// Xvfb started here) that goes away while the window shows: the run ends
// (Xlib ends the process), and the terminal's settings and modes are as
// they were before. (Closing the window is tested with the window.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/run_program.h"
#include "support/tmux_pane.h"
#include "support/xvfb.h"

namespace {

std::string program_window(const std::string& display) {
    std::string found = command_output("DISPLAY=" + display +
                                            " xdotool search --onlyvisible --name '^ecc16( |$)' 2>/dev/null");
    return found.substr(0, found.find('\n'));
}

TEST(WindowFromTerminal, AServerThatGoesAwayEndsTheRunWithTheTerminalAsItWas) {
    Xvfb display("1024x768x24");
    ASSERT_FALSE(display.display().empty()) << "Xvfb did not start";
    TmuxPane pane(120, 40, "DISPLAY=" + display.display());
    ASSERT_TRUE(pane.started());
    const std::string folder = pane.folder();
    write_file(folder + "/run.sh",
               "stty -g > " + folder + "/before\n"
               "cd " ECC16_BUILD_DIR " || exit\n"
               ECC16_PROGRAM "\n"
               "echo END:$?\n"
               "stty -g > " + folder + "/after\n");
    ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
    const std::string modes_before = pane.modes();
    pane.type("'sh " + folder + "/run.sh' Enter");
    ASSERT_TRUE(pane.wait_for("Saisir une chaine de caracteres:", 30)) << pane.screen();
    pane.type("A b Enter");
    ASSERT_TRUE(pane.wait_for("Chaine apres correction: Ab", 30)) << pane.screen();
    pane.type("k");
    ASSERT_TRUE(TmuxPane::wait_until([&] { return !program_window(display.display()).empty(); }, 30)) << "no window";
    display.stop();

    ASSERT_TRUE(pane.wait_for("END:", 30)) << "the run did not end\n" << pane.screen();
    EXPECT_EQ(pane.screen().find("END:0"), std::string::npos) << pane.screen();
    ASSERT_TRUE(TmuxPane::wait_until([&] { return !read_file(folder + "/after").empty(); }, 10));
    EXPECT_EQ(read_file(folder + "/before"), read_file(folder + "/after"));
    EXPECT_EQ(pane.modes(), modes_before);
}

}  // namespace
