// The terminal's title says what the visitor is to do next (a real
// terminal: a private tmux server, whose pane title OSC 2 sets): the line
// to type, each of the four key waits, the program's own name while the
// effects run, and the earlier title given back at the end, after Ctrl-C
// and while suspended. Where the terminal shows no title (TERM=dumb) or
// standard output is no terminal, nothing of it is written.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace {

const char EARLIER[] = "avant ecc16";
const char LINE[] = "ecc16 \u2014 tapez une ligne, puis Entree";
const char* const KEY_WAITS[] = {
    "ecc16 \u2014 appuyez sur une touche (1/4) : l'image",
    "ecc16 \u2014 appuyez sur une touche (2/4) : les degats",
    "ecc16 \u2014 appuyez sur une touche (3/4) : la correction",
    "ecc16 \u2014 appuyez sur une touche (4/4) : la fin",
};

// Starts the program in the pane after the shell has set the earlier title;
// `before` and `after` go around the program's name (settings,
// redirections).
void start(TmuxPane& pane, const std::string& before = "", const std::string& after = "") {
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
    pane.type(std::string("'printf \"\\033]2;") + EARLIER + "\\007\"' Enter");
    ASSERT_TRUE(pane.wait_for_title(EARLIER, 10)) << pane.title();
    pane.type("'cd " ECC16_BUILD_DIR " && " + before + " " ECC16_PROGRAM " " + after + "; echo END:$?' Enter");
}

TEST(TerminalTitle, SaysEachStepAndGivesTheEarlierTitleBack) {
    TmuxPane pane(80, 24, "COLORTERM=truecolor");
    ASSERT_NO_FATAL_FAILURE(start(pane));
    ASSERT_TRUE(pane.wait_for_title(LINE, 30)) << pane.title();
    pane.type("Ab Enter");
    for (const char* title : KEY_WAITS) {
        ASSERT_TRUE(pane.wait_for_title(title, 30)) << pane.title();
        pane.type("k");
    }
    // The fade to black and the flows take 3 s: the effects run.
    EXPECT_TRUE(pane.wait_for_title("ecc16", 10)) << pane.title();
    ASSERT_TRUE(pane.wait_for("END:0", 30)) << pane.screen();
    EXPECT_TRUE(pane.wait_for_title(EARLIER, 10)) << pane.title();
}

TEST(TerminalTitle, GivenBackWhileSuspendedAndAfterCtrlC) {
    TmuxPane pane(80, 24, "COLORTERM=truecolor");
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
    // A shell with job control, as a user has.
    pane.type("'PS1=READY: sh -i -m' Enter");
    ASSERT_TRUE(pane.wait_for("READY:", 10)) << pane.screen();
    pane.type(std::string("'printf \"\\033]2;") + EARLIER + "\\007\"' Enter");
    ASSERT_TRUE(pane.wait_for_title(EARLIER, 10)) << pane.title();
    pane.type("'cd " ECC16_BUILD_DIR " && " ECC16_PROGRAM "' Enter");
    ASSERT_TRUE(pane.wait_for_title(LINE, 30)) << pane.title();
    pane.type("Ab Enter k");
    ASSERT_TRUE(pane.wait_for_title(KEY_WAITS[1], 30)) << pane.title();
    pane.type("C-z");
    EXPECT_TRUE(pane.wait_for_title(EARLIER, 10)) << pane.title();
    pane.type("'fg' Enter");
    EXPECT_TRUE(pane.wait_for_title(KEY_WAITS[1], 10)) << pane.title();
    pane.type("C-c");
    EXPECT_TRUE(pane.wait_for_title(EARLIER, 10)) << pane.title();
    pane.type("'echo END:$?' Enter");
    EXPECT_TRUE(pane.wait_for("END:130", 10)) << pane.screen();
}

// TERM=dumb, and standard output to a file: the title stays the earlier
// one, and the file holds what a pipe gets, byte for byte, which holds no
// title.
TEST(TerminalTitle, NoneWithoutATerminalThatShowsOne) {
    const ProgramRun piped = run_program("Ab\rkkkk");
    ASSERT_EQ(piped.exit_status, 0);
    TmuxPane pane(80, 24);
    const std::string file = pane.folder() + "/transcript";
    struct Case { const char* before; std::string after; };
    const Case cases[] = {{"TERM=dumb", ""}, {"", "> " + file}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before[0] != '\0' ? c.before : "output to a file");
        pane.type("clear Enter");
        ASSERT_NO_FATAL_FAILURE(start(pane, c.before, c.after));
        if (c.after.empty()) ASSERT_TRUE(pane.wait_for("Saisir", 30)) << pane.screen();
        else ASSERT_TRUE(TmuxPane::wait_until([&] { return read_file(file).find("Saisir") != std::string::npos; }, 30));
        EXPECT_EQ(pane.title(), std::string(EARLIER) + "\n");
        pane.type("Ab Enter k k k k");
        ASSERT_TRUE(pane.wait_for("END:0", 30)) << pane.screen();
        EXPECT_EQ(pane.title(), std::string(EARLIER) + "\n");
    }
    EXPECT_EQ(read_file(file), piped.output);
    EXPECT_EQ(piped.output.find("\x1b]"), std::string::npos) << "a title in the transcript";
}

}  // namespace
