// The built program in a real terminal (tmux), ended in every way a run can
// end: at its normal end, by Ctrl-C while the line is typed and while the
// picture fades, by SIGTERM, SIGHUP, a crash signal (SIGSEGV) and every
// other signal whose default action ends a process while the line is typed
// or while the picture shows in the terminal (no window can open: the pane
// has no display). Each time the terminal's settings (stty -g) and the
// modes that the picture display changes (alternate screen, hidden cursor,
// wrap) are as they were before the run, the status is the signal's, and
// the shell goes on below the program's text.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace {

enum class Stage { TYPING_THE_LINE, PICTURE_KEY_WAIT, FADE_TO_BLACK, END };

struct WayOut {
    const char* name;
    Stage stage;
    const char* keys;  // tmux keys that end the run, or nullptr
    int signal_number;  // sent to the program, or 0
    int status;         // as the shell reports it
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

const WayOut WAYS_OUT[] = {
    {"NormalEnd", Stage::END, nullptr, 0, 0},
    {"CtrlCWhileTyping", Stage::TYPING_THE_LINE, "C-c", 0, 128 + SIGINT},
    {"CtrlCDuringTheFade", Stage::FADE_TO_BLACK, "C-c", 0, 128 + SIGINT},
    {"SigtermWhileTyping", Stage::TYPING_THE_LINE, nullptr, SIGTERM, 128 + SIGTERM},
    {"SigtermWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGTERM, 128 + SIGTERM},
    {"SighupWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGHUP, 128 + SIGHUP},
    {"SigsegvWhileTyping", Stage::TYPING_THE_LINE, nullptr, SIGSEGV, 128 + SIGSEGV},
    {"SigsegvWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGSEGV, 128 + SIGSEGV},
    // Every other signal whose default action ends the process.
    {"SigusrOneWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGUSR1, 128 + SIGUSR1},
    {"SigusrTwoWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGUSR2, 128 + SIGUSR2},
    {"SigalrmWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGALRM, 128 + SIGALRM},
    {"SigvtalrmWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGVTALRM, 128 + SIGVTALRM},
    {"SigprofWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGPROF, 128 + SIGPROF},
    {"SigxcpuWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGXCPU, 128 + SIGXCPU},
    {"SigxfszWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGXFSZ, 128 + SIGXFSZ},
    {"SigsysWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGSYS, 128 + SIGSYS},
    {"SigtrapWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGTRAP, 128 + SIGTRAP},
    {"SigpwrWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGPWR, 128 + SIGPWR},
    {"SigioWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGIO, 128 + SIGIO},
    {"SigstkfltWhileTyping", Stage::TYPING_THE_LINE, nullptr, SIGSTKFLT, 128 + SIGSTKFLT},
    {"FirstRealTimeSignalWhileThePictureShows", Stage::PICTURE_KEY_WAIT, nullptr, SIGRTMIN, 128 + SIGRTMIN},
    {"LastRealTimeSignalWhileTyping", Stage::TYPING_THE_LINE, nullptr, SIGRTMAX, 128 + SIGRTMAX},
};

void pause_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

class TerminalWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalWayOut, LeavesTheTerminalAsItWas) {
    const WayOut& way = GetParam();
    TmuxPane pane;
    ASSERT_TRUE(pane.started());
    const std::string folder = pane.folder();
    // The shell that runs the program survives Ctrl-C (its trap) to report.
    write_file(folder + "/run.sh",
               "trap : INT\n"
               "ulimit -c 0\n"  // no core file from the signals that dump one
               "stty -g > " + folder + "/before\n"
               "cd " ECC16_BUILD_DIR " || exit\n"
               "sh -c 'echo $$ > " + folder + "/pid; exec " ECC16_PROGRAM "'\n"
               "echo END:$?\n"
               "stty -g > " + folder + "/after\n");
    ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
    const std::string modes_before = pane.modes();
    pane.type("'sh " + folder + "/run.sh' Enter");
    ASSERT_TRUE(pane.wait_for("Saisir une chaine de caracteres:", 30)) << pane.screen();
    pane.type_literally("Ab");

    if (way.stage != Stage::TYPING_THE_LINE) {
        pane.type("Enter");
        ASSERT_TRUE(pane.wait_for("Chaine apres correction: Ab", 30)) << pane.screen();
        pane.type("k");  // on to the picture, drawn in the terminal
        ASSERT_TRUE(TmuxPane::wait_until([&] { return pane.modes().find("alternate=1") != std::string::npos; }, 30))
            << pane.modes();
    }
    if (way.stage == Stage::FADE_TO_BLACK || way.stage == Stage::END) {
        // The three keys of the picture demonstration wait in the type-ahead
        // buffer; the fade to black starts about 0.4 s later and lasts 0.64 s.
        pane.type("a b c");
        if (way.stage == Stage::FADE_TO_BLACK) pause_ms(700);
    } else {
        pause_ms(300);
    }
    if (way.keys != nullptr) pane.type(way.keys);
    if (way.signal_number != 0) {
        pid_t program = static_cast<pid_t>(atoi(read_file(folder + "/pid").c_str()));
        ASSERT_GT(program, 0);
        ASSERT_EQ(kill(program, way.signal_number), 0);
    }

    const std::string end = "END:" + std::to_string(way.status);
    ASSERT_TRUE(pane.wait_for(end, 60)) << pane.screen();
    ASSERT_TRUE(TmuxPane::wait_until([&] { return !read_file(folder + "/after").empty(); }, 10));
    EXPECT_EQ(read_file(folder + "/before"), read_file(folder + "/after"));
    EXPECT_EQ(pane.modes(), modes_before);
    // Back on the main screen: the program's text (cleared by the return to
    // text mode at the normal end), then the shell's line at column 0.
    const std::string screen = pane.screen();
    if (way.stage != Stage::END)
        EXPECT_NE(screen.find("Saisir une chaine de caracteres:Ab"), std::string::npos) << screen;
    EXPECT_TRUE(screen.compare(0, end.size() + 1, end + "\n") == 0 ||
                screen.find("\n" + end + "\n") != std::string::npos)
        << screen;
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalWayOut, ::testing::ValuesIn(WAYS_OUT),
                         [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

}  // namespace
