// Which colours the picture is drawn with in a real terminal (a private
// tmux server, TERM=tmux-256color, whose entry declares no 24-bit colour):
// 24-bit where the terminal says so when asked (XTGETTCAP for RGB, through
// a terminal of our own between the pane and the program that answers as
// told) or where its terminfo entry declares RGB or Tc; the 256 colours
// where it says no, says nothing at all, or answers too late, a late
// answer never taken for keys; keys typed before the answer kept.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace {

const char FIRST_PICTURE[] = "ecc16 \u2014 appuyez sur une touche (2/4) : les degats";
const char SECOND_PICTURE[] = "ecc16 \u2014 appuyez sur une touche (3/4) : la correction";

// Entries of our own that add RGB or Tc to tmux's.
std::string terminfo_folder(const std::string& folder) {
    write_file(folder + "/entries", "ecc16-rgb|tmux with RGB,\n\tRGB, use=tmux-256color,\n"
                                    "ecc16-tc|tmux with Tc,\n\tTc, use=tmux-256color,\n");
    EXPECT_EQ(system(("tic -x -o " + folder + "/terminfo " + folder + "/entries").c_str()), 0);
    return folder + "/terminfo";
}

struct Case {
    const char* name;
    const char* before;  // before the program's name
    bool true_colour;
    const char* keys;    // typed at once after the line
    const char* title;   // at the wait they lead to
    int settle_ms;       // for a late answer to come, and act if it would
};

TEST(TerminalColourQuery, TwentyFourBitWhereTheTerminalSaysSo) {
    const Case cases[] = {
        {"tmux, which answers DA1 alone", "", false, "k", FIRST_PICTURE, 0},
        {"a terminal that answers RGB", ECC16_BUILD_DIR "/answering_terminal rgb", true, "k", FIRST_PICTURE, 0},
        {"keys typed before its answer", ECC16_BUILD_DIR "/answering_terminal rgb", true, "k x", SECOND_PICTURE, 0},
        {"a terminal that answers no", ECC16_BUILD_DIR "/answering_terminal none", false, "k", FIRST_PICTURE, 0},
        {"a terminal that answers nothing", ECC16_BUILD_DIR "/answering_terminal silent", false, "k", FIRST_PICTURE, 0},
        {"a terminal that answers late", ECC16_BUILD_DIR "/answering_terminal late", false, "k", FIRST_PICTURE, 1000},
        {"terminfo's RGB", "TERM=ecc16-rgb", true, "k", FIRST_PICTURE, 0},
        {"terminfo's Tc", "TERM=ecc16-tc", true, "k", FIRST_PICTURE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxPane pane(80, 24);
        ASSERT_TRUE(pane.started());
        const std::string terminfo = terminfo_folder(pane.folder());
        ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
        pane.type("'trap : INT; cd " ECC16_BUILD_DIR " && TERMINFO=" + terminfo + " " + c.before + " " ECC16_PROGRAM
                  "; echo END:$?' Enter");
        ASSERT_TRUE(pane.wait_for("Saisir", 30)) << pane.screen();
        pane.type(std::string("Ab Enter ") + c.keys);
        ASSERT_TRUE(pane.wait_for_title(c.title, 30)) << pane.title();
        usleep(c.settle_ms * 1000);
        EXPECT_EQ(pane.title(), std::string(c.title) + "\n");
        // The picture's upper pixels, as the foreground of its cells (the
        // black bars are 24-bit whatever the colours).
        const std::string cells = pane.screen_with_attributes();
        EXPECT_EQ(cells.find("38;2;") != std::string::npos, c.true_colour);
        EXPECT_EQ(cells.find("38;5;") != std::string::npos, !c.true_colour);
        pane.type("C-c");
        EXPECT_TRUE(pane.wait_for("END:130", 10)) << pane.screen();
    }
}

}  // namespace
