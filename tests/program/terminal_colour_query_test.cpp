// The colour query in a real terminal (a private tmux server,
// TERM=tmux-256color, whose entry declares no 24-bit colour), with a
// terminal of our own between the pane and the program that answers as its
// script says (tools/answering_terminal.cpp).
//
// Which colours the picture is drawn with: 24-bit where the terminal says
// so when asked (XTGETTCAP for RGB) or where its terminfo entry declares
// RGB or Tc; the 256 colours where it says no, says nothing at all, or
// answers too late; keys typed before the answer kept.
//
// And that an answer is never a key: whole or in pieces, early or late,
// DA1 first, a megabyte long, in 8-bit form, cut in its introducer, among
// keys before and after it. Each script leaves the demonstration at the key
// wait that the keys in it lead to, and there it stays.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace {

const char FIRST_PICTURE[] = "ecc16 \u2014 appuyez sur une touche (2/4) : les degats";
const char SECOND_PICTURE[] = "ecc16 \u2014 appuyez sur une touche (3/4) : la correction";
const char THIRD_PICTURE[] = "ecc16 \u2014 appuyez sur une touche (4/4) : la fin";

const std::string RGB = "\x1bP1+r524742\x1b\\";
const std::string NO_RGB = "\x1bP0+r524742\x1b\\";
const std::string NO_TC = "\x1bP0+r5463\x1b\\";
const std::string DA1 = "\x1b[?62;22c";
const std::string ANSWERS = RGB + NO_TC + DA1;

struct Piece {
    int after_ms;  // after the query
    std::string bytes;
};
typedef std::vector<Piece> Script;

// Entries of our own that add RGB or Tc to tmux's.
std::string terminfo_folder(const std::string& folder) {
    write_file(folder + "/entries", "ecc16-rgb|tmux with RGB,\n\tRGB, use=tmux-256color,\n"
                                    "ecc16-tc|tmux with Tc,\n\tTc, use=tmux-256color,\n");
    EXPECT_EQ(system(("tic -x -o " + folder + "/terminfo " + folder + "/entries").c_str()), 0);
    return folder + "/terminfo";
}

// Writes the script of a terminal that answers as it says.
void write_script(const std::string& path, const Script& script) {
    std::string lines;
    char hex[4];
    for (const Piece& piece : script) {
        lines += std::to_string(piece.after_ms) + " ";
        for (unsigned char byte : piece.bytes) {
            snprintf(hex, sizeof hex, "%02x", byte);
            lines += hex;
        }
        lines += "\n";
    }
    write_file(path, lines);
}

// Runs the program in a pane (behind a terminal that answers as the
// script says, where there is one), types the line and the keys at once,
// and waits for the title that they lead to.
class QueriedRun {
public:
    QueriedRun(const std::string& term, const Script* script, const char* keys, const char* title) {
        EXPECT_TRUE(pane_.started());
        const std::string terminfo = terminfo_folder(pane_.folder());
        std::string before = term;
        if (script != nullptr) {
            write_script(pane_.folder() + "/script", *script);
            before += " " ECC16_BUILD_DIR "/answering_terminal " + pane_.folder() + "/script";
        }
        EXPECT_TRUE(pane_.wait_for("$", 10)) << pane_.screen();
        pane_.type("'trap : INT; cd " ECC16_BUILD_DIR " && TERMINFO=" + terminfo + " " + before + " " ECC16_PROGRAM
                   "; echo END:$?' Enter");
        EXPECT_TRUE(pane_.wait_for("Saisir", 30)) << pane_.screen();
        pane_.type(std::string("Ab Enter ") + keys);
        reached_ = pane_.wait_for_title(title, 60);
    }
    ~QueriedRun() {
        pane_.type("C-c");
        EXPECT_TRUE(pane_.wait_for("END:130", 10)) << pane_.screen();
    }
    bool reached() const { return reached_; }
    TmuxPane& pane() { return pane_; }

private:
    TmuxPane pane_{80, 24};
    bool reached_ = false;
};

TEST(TerminalColourQuery, TwentyFourBitWhereTheTerminalSaysSo) {
    struct Case {
        const char* name;
        const char* term;  // TERM, where not tmux's
        Script script;     // what answers, where a terminal of ours does
        bool answers;      // whether a terminal of ours is there
        bool true_colour;
        const char* keys;   // typed at once after the line
        const char* title;  // at the wait they lead to
        int settle_ms;      // for a late answer to come, and act if it would
    };
    const Case cases[] = {
        {"tmux, which answers DA1 alone", "", {}, false, false, "k", FIRST_PICTURE, 0},
        {"a terminal that answers RGB", "", {{0, ANSWERS}}, true, true, "k", FIRST_PICTURE, 0},
        {"keys typed before its answer", "", {{0, ANSWERS}}, true, true, "k x", SECOND_PICTURE, 0},
        {"a terminal that answers no", "", {{0, NO_RGB + NO_TC + DA1}}, true, false, "k", FIRST_PICTURE, 0},
        {"a terminal that answers nothing", "", {}, true, false, "k", FIRST_PICTURE, 0},
        {"a terminal that answers late", "", {{500, ANSWERS}}, true, false, "k", FIRST_PICTURE, 1000},
        {"terminfo's RGB", "TERM=ecc16-rgb", {}, false, true, "k", FIRST_PICTURE, 0},
        {"terminfo's Tc", "TERM=ecc16-tc", {}, false, true, "k", FIRST_PICTURE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueriedRun run(c.term, c.answers ? &c.script : nullptr, c.keys, c.title);
        ASSERT_TRUE(run.reached()) << run.pane().title();
        usleep(c.settle_ms * 1000);
        EXPECT_EQ(run.pane().title(), std::string(c.title) + "\n");
        // The picture's upper pixels, as the foreground of its cells (the
        // black bars are 24-bit whatever the colours).
        const std::string cells = run.pane().screen_with_attributes();
        EXPECT_EQ(cells.find("38;2;") != std::string::npos, c.true_colour);
        EXPECT_EQ(cells.find("38;5;") != std::string::npos, !c.true_colour);
    }
}

struct AnswerScript {
    const char* name;
    Script script;
    const char* title;  // where the keys in the script, and only they, lead
};

void PrintTo(const AnswerScript& script, std::ostream* out) { *out << script.name; }

class AnswersNeverKeys : public ::testing::TestWithParam<AnswerScript> {};

TEST_P(AnswersNeverKeys, TheDemonstrationStaysAtItsKeyWait) {
    const AnswerScript& c = GetParam();
    QueriedRun run("", &c.script, "k", c.title);
    ASSERT_TRUE(run.reached()) << run.pane().title();
    // The last piece, the longest hold of a byte that may begin an answer,
    // and time for a key to act.
    int last_ms = 0;
    for (const Piece& piece : c.script) last_ms = piece.after_ms > last_ms ? piece.after_ms : last_ms;
    usleep((last_ms + 1500) * 1000);
    EXPECT_EQ(run.pane().title(), std::string(c.title) + "\n");
}

const std::string MEGABYTE_OF_HEX(1 << 20, 'A');

INSTANTIATE_TEST_SUITE_P(
    Scripts, AnswersNeverKeys,
    ::testing::Values(
        AnswerScript{"InPieces", {{5, ANSWERS.substr(0, 9)}, {40, ANSWERS.substr(9)}}, FIRST_PICTURE},
        AnswerScript{"ByteByByte",
                     [] {
                         Script bytes;
                         for (size_t k = 0; k < ANSWERS.size(); ++k) bytes.push_back({static_cast<int>(k * 15), ANSWERS.substr(k, 1)});
                         return bytes;
                     }(),
                     FIRST_PICTURE},
        AnswerScript{"LateInTwoPieces", {{800, ANSWERS.substr(0, 6)}, {900, ANSWERS.substr(6)}}, FIRST_PICTURE},
        AnswerScript{"Da1FirstTheOthersLate", {{0, DA1}, {800, RGB + NO_TC}}, FIRST_PICTURE},
        AnswerScript{"Da1FirstTheOthersLateInPieces", {{0, DA1}, {800, "\x1b"}, {950, "P1+r52"}, {1100, "4742\x1b"}, {1250, "\\" + NO_TC}},
                     FIRST_PICTURE},
        AnswerScript{"AMegabyteLong", {{0, "\x1bP1+r524742=" + MEGABYTE_OF_HEX + "\x1b\\" + NO_TC + DA1}}, FIRST_PICTURE},
        AnswerScript{"EightBit", {{0, "\x90" "1+r524742\x9c\x90" "0+r5463\x9c\x9b?62c"}}, FIRST_PICTURE},
        AnswerScript{"EightBitInPieces", {{0, "\x90"}, {150, "1+r524742"}, {300, "\x9c\x90" "0+r5463\x9c\x9b"}, {450, "?62c"}},
                     FIRST_PICTURE},
        AnswerScript{"CutAfterItsEsc", {{0, "\x1b"}, {150, ANSWERS.substr(1)}}, FIRST_PICTURE},
        AnswerScript{"CutInItsIntroducer", {{0, "\x1bP1"}, {150, ANSWERS.substr(3)}}, FIRST_PICTURE},
        AnswerScript{"CutInItsTerminator", {{0, RGB.substr(0, RGB.size() - 1)}, {150, RGB.substr(RGB.size() - 1) + NO_TC + DA1}},
                     FIRST_PICTURE},
        AnswerScript{"Da1CutAfterItsCsi", {{0, RGB + NO_TC + "\x1b["}, {150, "?62;22c"}}, FIRST_PICTURE},
        AnswerScript{"KeysBeforeAndAfter", {{0, "a"}, {5, ANSWERS}, {10, "b"}}, THIRD_PICTURE},
        AnswerScript{"KeysAroundPieces", {{0, "a" + ANSWERS.substr(0, 4)}, {40, ANSWERS.substr(4)}, {60, "b"}}, THIRD_PICTURE},
        AnswerScript{"ACursorKeyBefore", {{0, "\x1b[A" + ANSWERS}}, SECOND_PICTURE},
        AnswerScript{"AltPAsAKey", {{0, "\x1bPx"}}, THIRD_PICTURE},
        // Held in case it began an answer, the Esc key stays a key of its own.
        AnswerScript{"EscThenAKeyWhileAnswersMayCome", {{0, DA1 + "\x1b"}, {200, "x"}}, THIRD_PICTURE},
        // A lone ESC is the Esc key, once nothing follows it.
        AnswerScript{"EscAloneThenNothing", {{0, ANSWERS + "\x1b"}}, SECOND_PICTURE}),
    [](const ::testing::TestParamInfo<AnswerScript>& info) { return std::string(info.param.name); });

}  // namespace
