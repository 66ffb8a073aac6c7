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

namespace {

// An Xvfb on a display number that it chooses itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int numbers[2];
        if (pipe(numbers) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(numbers[0]);
            int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::string descriptor = std::to_string(numbers[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(numbers[1]);
        std::string number;
        for (int waited_ms = 0; waited_ms < 20000;) {
            pollfd ready = {numbers[0], POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0) {
                waited_ms += 200;
                continue;
            }
            char byte;
            if (read(numbers[0], &byte, 1) != 1 || byte == '\n') break;
            number += byte;
        }
        close(numbers[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() { stop(); }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

std::string program_window(const std::string& display) {
    std::string found = TmuxPane::output_of("DISPLAY=" + display +
                                            " xdotool search --onlyvisible --name '^ecc16$' 2>/dev/null");
    return found.substr(0, found.find('\n'));
}

TEST(WindowFromTerminal, AServerThatGoesAwayEndsTheRunWithTheTerminalAsItWas) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TmuxPane pane(120, 40, "DISPLAY=" + display.name());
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
    ASSERT_TRUE(TmuxPane::wait_until([&] { return !program_window(display.name()).empty(); }, 30)) << "no window";
    display.stop();

    ASSERT_TRUE(pane.wait_for("END:", 30)) << "the run did not end\n" << pane.screen();
    EXPECT_EQ(pane.screen().find("END:0"), std::string::npos) << pane.screen();
    ASSERT_TRUE(TmuxPane::wait_until([&] { return !read_file(folder + "/after").empty(); }, 10));
    EXPECT_EQ(read_file(folder + "/before"), read_file(folder + "/after"));
    EXPECT_EQ(pane.modes(), modes_before);
}

}  // namespace
