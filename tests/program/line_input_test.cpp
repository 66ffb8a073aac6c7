// The typed line whatever arrives: through a pipe, lines of every length
// that matters (the capacity, the reader's 4,096-byte chunks, far beyond)
// and input that ends at any point; in a real terminal (tmux), escape
// sequences the program does not know, malformed UTF-8, characters whose
// glyph stands for an editing key, and a line typed past the capacity. The
// corrected line, which equals the line kept, shows what READ kept.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace {

const unsigned MOST_CHARACTERS = 197;

std::string corrected_line(const std::string& kept) { return "\rChaine apres correction: " + kept + "\n\r"; }

// 'a' to 'z' over and over, so that a shift or a lost byte shows.
std::string letters(size_t count) {
    std::string text;
    for (size_t k = 0; k < count; ++k) text += static_cast<char>('a' + k % 26);
    return text;
}

class PipedLineOfLength : public ::testing::TestWithParam<size_t> {};

TEST_P(PipedLineOfLength, KeepsTheFirst197CharactersAndTheKeysAfterTheLine) {
    const size_t length = GetParam();
    const std::string line = letters(length);
    ProgramRun run = run_program(line + "\nabcd");
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    const std::string kept = line.substr(0, MOST_CHARACTERS);
    EXPECT_NE(run.output.find("Saisir une chaine de caracteres:" + kept + "\r\n\r"), std::string::npos);
    EXPECT_NE(run.output.find(corrected_line(kept)), std::string::npos) << run.output.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PipedLineOfLength,
                         ::testing::Values(196, 197, 198, 199, 4094, 4095, 4096, 4097, 8193, 100000));

class PipedInputEndingAt : public ::testing::TestWithParam<size_t> {};

TEST_P(PipedInputEndingAt, RunsToTheEndWithWhatArrived) {
    const std::string whole = "Ab\r\nwxyz";
    const size_t end = GetParam();
    ProgramRun run = run_program(whole.substr(0, end));
    EXPECT_EQ(run.end_signal, 0);
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_NE(run.output.find(corrected_line(whole.substr(0, end < 2 ? end : 2))), std::string::npos)
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, PipedInputEndingAt, ::testing::Range<size_t>(0, 9));

struct TypedBytes {
    const char* name;
    std::string bytes;  // sent to the terminal as they are, Enter last
    std::string kept;
};

void PrintTo(const TypedBytes& typed, std::ostream* out) { *out << typed.name; }

const TypedBytes TYPED[] = {
    {"UnknownEscapeSequences",
     "A\x1b[99;99~\x1b[[A\x1bOZ\x1b[<0;10;5M\x1b[1;5P\x1b[200~\x1bOP\x1b[?1;2c" "b", "Ab"},
    // A sequence is cut at a byte that cannot belong to it: DEL erases c.
    {"SequenceCutByAnEditingKey", "Ac\x1b[\x7f" "b", "Ab"},
    {"AltWithAKey", "A\x1bxb", "Ab"},
    // A lead byte without its continuation, an overlong '/', a surrogate,
    // a byte that leads nothing: refused, and the next byte stays a key.
    {"MalformedUtf8", "A\xc3" "b\xc0\xaf\xed\xa0\x80\xf8\xff", "Ab"},
    // The glyphs of BS, LF and CR, and one of no byte, are refused; the
    // glyph of BEL is the byte 07h.
    {"GlyphsOfEditingKeys", "A\xe2\x97\x98\xe2\x97\x99\xe2\x99\xaa\xe2\x82\xac" "b\xe2\x80\xa2", "Ab\x07"},
    {"PastTheCapacity", letters(250), letters(MOST_CHARACTERS)},
};

// The program in a pane, its output to a file in the pane's folder, where
// the bytes show as they are.
void start_with_output_to_file(TmuxPane& pane) {
    const std::string folder = pane.folder();
    write_file(folder + "/run.sh", "cd " ECC16_BUILD_DIR " || exit\n" ECC16_PROGRAM " > " + folder +
                                       "/output\necho END:$?\n");
    ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
    pane.type("'sh " + folder + "/run.sh' Enter");
    ASSERT_TRUE(TmuxPane::wait_until([&] { return read_file(folder + "/output").find("caracteres:") != std::string::npos; }, 30));
}

class TypedInTerminal : public ::testing::TestWithParam<TypedBytes> {};

TEST_P(TypedInTerminal, KeepsTheLineThatAUserSees) {
    const TypedBytes& typed = GetParam();
    TmuxPane pane(240, 50);
    ASSERT_TRUE(pane.started());
    const std::string folder = pane.folder();
    ASSERT_NO_FATAL_FAILURE(start_with_output_to_file(pane));
    pane.type_bytes(typed.bytes + "\r");
    ASSERT_TRUE(TmuxPane::wait_until([&] { return read_file(folder + "/output").find("apres correction") != std::string::npos; }, 30));
    pane.type("a b c d");
    ASSERT_TRUE(pane.wait_for("END:", 60)) << pane.screen();
    EXPECT_NE(pane.screen().find("END:0"), std::string::npos) << pane.screen();
    const std::string output = read_file(folder + "/output");
    EXPECT_NE(output.find(corrected_line(typed.kept)), std::string::npos) << output.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TypedInTerminal, ::testing::ValuesIn(TYPED),
                         [](const ::testing::TestParamInfo<TypedBytes>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Esc abandons the line so far, as DOS function 0Ah does: a backslash, CR
// LF, spaces up to where the input began, and the input starts again.
TEST(LineEditor, EscAbandonsTheLineAsDosDoes) {
    TmuxPane pane(120, 40);
    ASSERT_TRUE(pane.started());
    ASSERT_NO_FATAL_FAILURE(start_with_output_to_file(pane));
    const std::string output_path = pane.folder() + "/output";
    pane.type_literally("xyz");
    pane.type("BSpace");
    // Esc alone: nothing follows it within the time of one key's bytes.
    pane.type("Escape");
    ASSERT_TRUE(TmuxPane::wait_until([&] { return read_file(output_path).find('\\') != std::string::npos; }, 30))
        << read_file(output_path);
    pane.type_literally("Ab");
    pane.type("Enter");
    ASSERT_TRUE(TmuxPane::wait_until([&] { return read_file(output_path).find("apres correction") != std::string::npos; }, 30));
    pane.type("a b c d");
    ASSERT_TRUE(pane.wait_for("END:", 60)) << pane.screen();
    const std::string output = read_file(output_path);
    const std::string prompt = "Saisir une chaine de caracteres:";
    EXPECT_NE(output.find(prompt + "xyz\b \b\\\r\n" + std::string(prompt.size(), ' ') + "Ab\r\n\r"),
              std::string::npos) << output.substr(0, 800);
    EXPECT_NE(output.find(corrected_line("Ab")), std::string::npos) << output.substr(0, 3000);
}

// Suspended while the line is typed and resumed, the program draws the
// prompt and the line so far again, below what the shell wrote meanwhile.
TEST(LineEditor, ResumedAfterCtrlZThePromptAndTheLineShowAgain) {
    TmuxPane pane(120, 40);
    ASSERT_TRUE(pane.started());
    pane.type("'cd " ECC16_BUILD_DIR " && PS1=READY: exec sh -i -m' Enter");
    ASSERT_TRUE(pane.wait_for("READY:", 30)) << pane.screen();
    pane.type("'" ECC16_PROGRAM "' Enter");
    ASSERT_TRUE(pane.wait_for("caracteres:", 30)) << pane.screen();
    pane.type_literally("Ab");
    ASSERT_TRUE(pane.wait_for("caracteres:Ab", 30)) << pane.screen();
    pane.type("C-z");
    ASSERT_TRUE(TmuxPane::wait_until([&] {
        std::string screen = pane.screen();
        return screen.find("READY:", screen.find("caracteres:Ab")) != std::string::npos;
    }, 30)) << pane.screen();
    pane.type("fg Enter");
    // After the shell's "fg" line: the prompt and the line, the cursor after them.
    ASSERT_TRUE(TmuxPane::wait_until([&] {
        std::string screen = pane.screen();
        size_t resumed = screen.find("READY:fg");
        return resumed != std::string::npos &&
               screen.find("Saisir une chaine de caracteres:Ab", resumed) != std::string::npos;
    }, 30)) << pane.screen();
    pane.type_literally("c");
    pane.type("Enter");
    ASSERT_TRUE(pane.wait_for("Chaine apres correction: Abc", 30)) << pane.screen();
    pane.type("a b c d");
    // Text mode at the end cleared the screen; the shell's status of fg is the program's.
    ASSERT_TRUE(TmuxPane::wait_until([&] {
        std::string screen = pane.screen();
        return screen.find("Saisir") == std::string::npos && screen.find("READY:") != std::string::npos;
    }, 60)) << pane.screen();
    pane.type("'echo END:$?' Enter");
    ASSERT_TRUE(pane.wait_for("END:0", 30)) << pane.screen();
}

}  // namespace
