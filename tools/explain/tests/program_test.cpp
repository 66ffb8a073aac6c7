// ecc16-explain as a user runs it: through a pipe (the table plain, the
// TSV, its file written whole or not at all, failed writes), in a real
// terminal (a tmux pane: colour, and none for NO_COLOR or TERM=dumb), and
// every wrong command line refused with one message and status 2.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "explain_model.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/tmux_pane.h"
#include "text_table.h"

namespace {

// Every run goes through here, so each is held to the same 30-second limit. The environment is
// empty unless a caller passes one.
ProgramRun explain_run(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) {
    ProgramOptions options;
    options.arguments = arguments;
    options.environment = environment;
    options.time_limit_seconds = 30;
    return run_program("", options);
}

// Splits at each newline and keeps a last piece that has none: "a\nb" and "a\nb\n" both give two
// lines, and empty text gives none. A message's line count therefore does not depend on its final
// newline.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", C3 A9, is one column.
// This is a count of code points: a wide character also counts as one, and the bytes of an escape
// sequence would be counted too.
unsigned columns_of(const std::string& line) {
    unsigned columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    return columns;
}

// The rows the model gives for these settings, as TSV.
std::string model_tsv(const std::string& text, explain::Noise noise, unsigned flips, double p, uint32_t seed,
                      const std::string& hand_flips = "") {
    explain::Settings settings;
    // The readers return an empty string on success and a message otherwise. EXPECT is used
    // because GoogleTest's ASSERT macros return without a value, which a function returning a
    // string cannot do.
    EXPECT_EQ(explain::read_text(text, settings.text), "");
    settings.noise = noise;
    settings.flips = flips;
    settings.flip_probability = p;
    settings.seed = seed;
    // The text must be read first, since its size is passed as the number of rows a hand flip may
    // name.
    EXPECT_EQ(explain::read_hand_flips(hand_flips, static_cast<unsigned>(settings.text.size()), settings.hand_flips), "");
    // The expected rows come from the model linked into this test, so comparing with them shows
    // that the program passes its options on correctly. The rows themselves are pinned only where
    // a test spells them out.
    return explain::tsv_table(explain::explore(settings));
}

// GoogleTest builds a new fixture object for each test, so each gets a temporary_ of its own.
class ExplainFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }
    // Must stay declared before folder_: members are initialised in declaration order, and folder_
    // is read from this one.
    const TemporaryFolder temporary_{"explain-test"};
    const std::string folder_ = temporary_.path();
};

TEST(ExplainProgram, TheDefaultTableThroughAPipe) {
    const ProgramRun run = explain_run({});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no colour into a pipe";
    const std::vector<std::string> lines = lines_of(run.output);
    for (const std::string& line : lines) EXPECT_LE(columns_of(line), 80u) << line;
    // Fatal, because back() and lines[0] below are undefined on an empty vector.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "Characters: 7 right, 0 wrong");
    EXPECT_EQ(lines[0], "Noise: flips, 2 bits of every codeword flipped (seed 1).");
    // Bonjour, one pair of lines each.
    unsigned sent = 0;
    // Each match adds one, so the sum is the number of rows: seven for the seven letters of
    // Bonjour.
    for (const std::string& line : lines) sent += line.find("  sent  ") != std::string::npos;
    EXPECT_EQ(sent, 7u);
    // B is 0x42, which is the low byte of eb42 and has bits 6 and 1 set; that is the d6+d1 at the
    // end of the row.
    EXPECT_NE(run.output.find("  0  B  sent  11101011 01000010  eb42  = d6+d1"), std::string::npos);
}

TEST(ExplainProgram, TheTsvOnStandardOutput) {
    // Holds a command line and the settings it must amount to. Where the arguments leave a setting
    // out, the field holds the program's default: Bonjour, flips, 2, 0.1 and seed 1.
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
        explain::Noise noise;
        unsigned flips;
        double p;
        uint32_t seed;
        std::string hand_flips;
    };
    // Values are given both after "=" and as the next argument. Separate words are joined by one
    // space, repeated --flip lists add up in order, and after "--" even "--flip" is text. The seed
    // 4294967295 is the largest that 32 bits hold. The last two cases name standard output by a
    // path and must give the TSV alone, as "-" does.
    const Case cases[] = {
        {{"--tsv", "-"}, "Bonjour", explain::Noise::FLIPS, 2, 0.1, 1, ""},
        {{"--tsv=-", "--flips", "3", "--seed=77", "Hello", "world"}, "Hello world", explain::Noise::FLIPS, 3, 0.1, 77, ""},
        {{"--p", "0.3", "--tsv", "-", "--seed", "4294967295", "été"}, "été", explain::Noise::BSC, 2, 0.3, 4294967295u, ""},
        {{"--noise", "program", "--tsv", "-", "--flip", "0:3,1:9", "--flip=1:9,2:15", "Ab c"}, "Ab c",
         explain::Noise::PROGRAM, 2, 0.1, 1, "0:3,1:9,1:9,2:15"},
        {{"--tsv", "-", "--noise", "none", "--", "--flip"}, "--flip", explain::Noise::NONE, 2, 0.1, 1, ""},
        {{"--tsv", "/dev/stdout", "A"}, "A", explain::Noise::FLIPS, 2, 0.1, 1, ""},
        {{"--tsv=/proc/self/fd/1", "A"}, "A", explain::Noise::FLIPS, 2, 0.1, 1, ""},
    };
    for (const Case& c : cases) {
        const ProgramRun run = explain_run(c.arguments);
        ASSERT_EQ(run.exit_status, 0) << run.error_output;
        EXPECT_EQ(run.output, model_tsv(c.text, c.noise, c.flips, c.p, c.seed, c.hand_flips)) << c.text;
    }
    // The decoder's published case: A with bits 0 to 2 flipped is detected
    // and left as received.
    const ProgramRun run = explain_run({"--noise", "none", "--flip", "0:0,0:1,0:2", "--tsv", "-", "A"});
    // Spelled out rather than taken from the model, so a mistake shared by model and program would
    // show. Flipping bits 0 to 2 is the mask 0007, and d241 xor 0007 is d246. The word is decoded
    // as it was received, so the difference from the sent word is again 0007, of weight 3.
    EXPECT_EQ(run.output,
              "index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome"
              "\tnearest_distance\tnearest_count\tdifference\tdifference_weight\n"
              "0\t41\td241\td246\t0007\t65\tnone\td246\tdetected\t3\t3\t0007\t3\n");
}

// The page shows the command line that gives its rows: quoted for the
// shell, it gives them.
TEST(ExplainProgram, TheCommandLineThePageShows) {
    explain::Settings settings;
    // The text begins with a dash and holds both kinds of quote, a variable, backquotes, a
    // backslash and multi-byte characters, so it survives only if the command is quoted for the
    // shell and the text is kept from being read as an option.
    ASSERT_EQ(explain::read_text("-l'été \"x\" $HOME `ls` \\ ☺", settings.text), "");
    settings.noise = explain::Noise::BSC;
    // Nine decimals, so a command line that shortened the probability would pass on another value.
    settings.flip_probability = 0.123456789;
    settings.seed = 9;
    // Pairs of row and bit, as --flip writes them: bit 15 of row 0 and bit 0 of row 3.
    settings.hand_flips = {{0, 15}, {3, 0}};
    const std::string expected = explain::tsv_table(explain::explore(settings));
    const std::string command = explain::command_line(settings);
    ASSERT_EQ(command.compare(0, 14, "ecc16-explain "), 0) << command;
    // The first 14 characters, "ecc16-explain ", are cut off so that the built program runs
    // instead of one found on the PATH. The --tsv option goes in front, because after a "--" it
    // would be taken as text.
    const std::string output = command_output("cd '" ECC16_BUILD_DIR "' && ./ecc16-explain --tsv - " + command.substr(14));
    EXPECT_EQ(output, expected) << command;
}

TEST_F(ExplainFiles, TheTsvFileIsWrittenWholeOrNotAtAll) {
    const std::string path = folder_ + "/rows.tsv";
    // Existing contents show that the new rows replace the file instead of being added to it.
    write_file(path, "an older file\n");
    ProgramRun run = explain_run({"--tsv", path, "--flips", "4"});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_NE(run.output.find("Characters:"), std::string::npos) << "the table still on standard output";
    EXPECT_EQ(read_file(path), model_tsv("Bonjour", explain::Noise::FLIPS, 4, 0.1, 1));
    // Through a link, its target.
    ASSERT_EQ(symlink("rows.tsv", (folder_ + "/link.tsv").c_str()), 0);
    // The link's target is relative, so it resolves to rows.tsv in the same folder. The rows must
    // arrive there.
    run = explain_run({"--tsv", folder_ + "/link.tsv", "--noise", "none", "Ab"});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(read_file(path), model_tsv("Ab", explain::Noise::NONE, 2, 0.1, 1));
    struct stat status;
    // lstat looks at the link itself where stat would follow it. A program that renamed its
    // finished file onto the link's name would leave a regular file here.
    ASSERT_EQ(lstat((folder_ + "/link.tsv").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));

    // A file that cannot be written: status 1, one message, the old file
    // as it was and no temporary file left.
    for (const std::string& bad : {folder_, folder_ + "/missing/rows.tsv", std::string("/dev/full")}) {
        // The three names fail in different ways: a directory, a path whose parent does not exist,
        // and a device on which every write fails for lack of space.
        run = explain_run({"--tsv", bad});
        EXPECT_EQ(run.exit_status, 1) << bad;
        EXPECT_EQ(lines_of(run.error_output).size(), 1u) << run.error_output;
        EXPECT_EQ(run.error_output.compare(0, 15, "ecc16-explain: "), 0) << run.error_output;
    }
    EXPECT_EQ(read_file(path), model_tsv("Ab", explain::Noise::NONE, 2, 0.1, 1));
    // The -A option lists hidden names too, so a temporary file starting with a dot would show up
    // here.
    EXPECT_EQ(command_output("ls -A '" + folder_ + "'"), "link.tsv\nrows.tsv\n");
}

// A TSV file that is the file of standard output or standard error, by
// any name but theirs, is refused before anything is written.
TEST_F(ExplainFiles, ATsvFileThatIsTheFileOfTheTableOrTheMessagesIsRefused) {
    // The shell runs setup, then the program with command, whose redirection creates the output
    // file before the program starts. The symbolic link and the hard link reach that file under
    // another name, so comparing names is not enough: the program has to compare the files
    // themselves.
    const struct {
        const char *setup, *command, *messages;  // messages: where standard error goes
        const char* refusal;
    } cases[] = {
        {"", "--tsv e.txt A > e.txt", "errors", "--tsv 'e.txt' is the file standard output goes to"},
        {"ln -s e.txt link;", "--tsv link A > e.txt", "errors", "--tsv 'link' is the file standard output goes to"},
        {"touch e.txt; ln e.txt hard;", "--tsv=hard A > e.txt", "errors", "--tsv 'hard' is the file standard output goes to"},
        {"", "--tsv e.txt A > out", "e.txt", "--tsv 'e.txt' is the file standard error goes to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The program's status is echoed and so becomes the only output captured; both of its own
        // streams go to files.
        const std::string run = "cd '" + folder_ + "' && " + c.setup + " '" ECC16_PROGRAM "' " + c.command + " 2> " +
                                c.messages + " < /dev/null; echo $?";
        EXPECT_EQ(command_output(run), "2\n");
        EXPECT_EQ(read_file(folder_ + "/" + c.messages),
                  std::string("ecc16-explain: ") + c.refusal +
                      "; one of the two would be lost\nTry 'ecc16-explain --help' for more information.\n");
        // Picks the file standard output went to: out in the last case, where e.txt holds the
        // messages, and e.txt in the others. It must still be empty.
        EXPECT_EQ(read_file(folder_ + (std::string(c.messages) == "e.txt" ? "/out" : "/e.txt")), "") << "nothing written";
        // Clears the folder for the next case, where a leftover link would make ln fail and old
        // contents could be mistaken for new ones.
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/*").c_str()), 0);
    }
}

// A TSV file named by standard error, where standard error shares the file
// of standard output (2>&1), is written beside the table: both are kept.
TEST_F(ExplainFiles, ATsvThroughStandardErrorKeepsTheTableBesideIt) {
    // With 2>&1 both streams share one open file and one write position. Opening /dev/stderr by
    // name would give a second position in the same file, and the TSV and the table would
    // overwrite each other.
    for (const char* redirection : {"> both 2>&1", ">> both 2>&1"}) {
        SCOPED_TRACE(redirection);
        const std::string run = "cd '" + folder_ + "' && '" ECC16_PROGRAM "' --tsv /dev/stderr A < /dev/null " +
                                redirection + "; echo $?";
        EXPECT_EQ(command_output(run), "0\n");
        const std::string both = read_file(folder_ + "/both");
        // A search with rfind from position 0 can match only at the start, so this requires the
        // TSV to come first; the next check finds the table as well.
        EXPECT_EQ(both.rfind(model_tsv("A", explain::Noise::FLIPS, 2, 0.1, 1), 0), 0u) << both.substr(0, 300);
        EXPECT_NE(both.find("Noise: flips"), std::string::npos) << both.substr(0, 300);
        // Without this the run with ">>" would append to the file of the run before it, and the
        // TSV expected at the start would be the old one.
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/*").c_str()), 0);
    }
}

// Under any memory limit the program runs, or says it has not enough
// memory with status 1 (or the loader that cannot map a library, 127):
// never an abort.
TEST_F(ExplainFiles, AnyMemoryLimitIsARunOrOneLine) {
    // From 5000 to 14000 in steps of 250 makes 37 runs, from limits that may stop the loader up to
    // ones that may leave room to finish.
    for (int kilobytes = 5000; kilobytes <= 14000; kilobytes += 250) {
        SCOPED_TRACE(kilobytes);
        // The parentheses confine the limit to a subshell, and exec replaces that subshell, so the
        // echoed status is the program's own. The text has 197 characters, the longest accepted
        // here: 198 are refused as a wrong command line.
        const std::string run = "cd '" + folder_ + "' && (ulimit -v " + std::to_string(kilobytes) + "; exec '" ECC16_PROGRAM
                                "' --tsv rows.tsv " + std::string(197, 'A') + " > out 2> errors < /dev/null); echo $?";
        const std::string status = command_output(run);
        // Status 1 is accepted only with exactly this message, and 127 without looking further.
        // Anything else must be 0, so an abort, which the shell reports as 134, fails.
        if (status == "1\n") EXPECT_EQ(read_file(folder_ + "/errors"), "ecc16-explain: not enough memory\n");
        else if (status != "127\n") EXPECT_EQ(status, "0\n") << read_file(folder_ + "/errors");
        // The second pattern needs a dot and at least two more characters, so it clears hidden
        // leftovers without matching "." or "..".
        ASSERT_EQ(system(("rm -f '" + folder_ + "'/* '" + folder_ + "'/.??*").c_str()), 0);
    }
}

// A reader gone before the table is written (a pipe with no reader): the
// file is written first, so it is there whatever becomes of the table.
TEST_F(ExplainFiles, TheFileIsWrittenBeforeStandardOutput) {
    const std::string path = folder_ + "/rows.tsv";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Closed before the child starts, so the pipe has no reader from the beginning and the outcome
    // does not depend on timing.
    close(ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec. Resetting SIGPIPE gives the child the default
    // action even if the test runner ignores it.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const char* arguments[] = {ECC16_PROGRAM, "--tsv", path.c_str(), "--flips", "3", "Bonjour", nullptr};
    pid_t child;
    ASSERT_EQ(posix_spawn(&child, ECC16_PROGRAM, &actions, &attributes, const_cast<char**>(arguments), environ), 0);
    close(ends[1]);
    int status;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by SIGPIPE and a nonzero exit are both accepted; only a normal exit with status 0
    // would claim success for a table nobody received.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the table was lost";
    EXPECT_EQ(read_file(path), model_tsv("Bonjour", explain::Noise::FLIPS, 3, 0.1, 1));
}

TEST(ExplainProgram, AFailedWriteOfStandardOutputIsStatusOne) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"--tsv", "-"}, {"--help"}, {"--version"}}) {
        // At most two arguments are joined, unquoted, which suffices for these cases. Every write
        // to /dev/full fails, but a short output such as the version line may sit in a buffer
        // until the end, so the error can first appear at the final flush.
        const std::string command = "cd '" ECC16_BUILD_DIR "' && ./ecc16-explain " +
                                    (arguments.empty() ? "" : arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : "")) +
                                    " > /dev/full 2> /dev/null; echo $?";
        EXPECT_EQ(command_output(command), "1\n") << command;
    }
}

TEST(ExplainProgram, HelpAndVersion) {
    for (const char* option : {"--help", "-h"}) {
        // The unknown option would be refused with status 2 by itself; after a help option it must
        // no longer matter.
        const ProgramRun run = explain_run({option, "--bogus"});
        EXPECT_EQ(run.exit_status, 0);
        const std::string usage = "Usage: ecc16-explain [OPTION]... [TEXT]\nShow";
        EXPECT_EQ(run.output.compare(0, usage.size(), usage), 0) << run.output;
        for (const std::string& line : lines_of(run.output)) EXPECT_LE(columns_of(line), 79u) << line;
    }
    for (const char* option : {"--version", "-V"}) {
        const ProgramRun run = explain_run({option});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, "ecc16-explain (ecc16) " ECC16_VERSION "\n");
    }
}

// Many cases lie just past a limit. Bonjour has rows 0 to 6 and its codewords bits 0 to 15, so 7:0
// and 0:16 are refused; 4294967296 is one more than a 32-bit seed holds, and 198 characters are
// one too many. Valid UTF-8 is not enough either: the euro sign is refused, while "caf\xC3" ends
// inside a character. An option the chosen noise does not use is an error, not ignored.
TEST(ExplainProgram, AWrongCommandLineIsOneMessageAndStatusTwo) {
    // Among the codes, 3 xor 5 is 6, so those rows are dependent; hexadecimal 1000000 has its one
    // at bit 24 and needs 25 columns; 1ff needs nine where eight are given. With golay-24-12 the
    // 56 bits of Bonjour fill five rows of 12, numbered 0 to 4, so row 5 does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"-x"}, {"-5 degrees"}, {"--flips"}, {"--flips", "17"}, {"--flips=2.5"}, {"--noise", "loud"},
        {"--p", "2"}, {"--p", "nan"}, {"--seed", "-1"}, {"--seed", "4294967296"}, {"--flip", "7:0"},
        {"--flip", "0:16"}, {"--flip", ""}, {"--flip", "0:1,"}, {"--tsv", ""}, {"--tsv"}, {""},
        {std::string(198, 'a')}, {"\xE2\x82\xAC"}, {"caf\xC3"}, {"--noise", "none", "--flips", "3"},
        {"--noise", "flips", "--p", "0.1"}, {"--flips", "3", "--p", "0.1"}, {"--help=yes"},
        // Another code: dependent rows, n over 24, a row wider than n,
        // empty, not hexadecimal, and what that code does not take.
        {"--code", "3,5,6"}, {"--code", "1000000"}, {"--code", "3,5", "--length", "25"}, {"--code", "1ff", "--length", "8"},
        {"--code", ""}, {"--code=xyz"}, {"--code", "0x,3"}, {"--code"}, {"--length", "7"}, {"--code", "hamming-7-4", "--length", "8"},
        {"--code", "hamming-7-4", "--noise", "program"}, {"--code", "hamming-7-4", "--flips", "8"},
        {"--code", "hamming-7-4", "--flip", "0:7"}, {"--code", "golay-24-12", "--why", "5", "Bonjour"},
        {"--code", "golay-24-12", "--flip", "5:0", "Bonjour"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const ProgramRun run = explain_run(arguments);
        std::string shown;
        for (const std::string& argument : arguments) shown += "[" + argument + "] ";
        EXPECT_EQ(run.exit_status, 2) << shown;
        EXPECT_EQ(run.output, "") << shown;
        const std::vector<std::string> lines = lines_of(run.error_output);
        // Fatal, since both lines are indexed below. The two are the message itself and the hint
        // to --help.
        ASSERT_EQ(lines.size(), 2u) << shown << run.error_output;
        EXPECT_EQ(lines[0].compare(0, 15, "ecc16-explain: "), 0) << lines[0];
        EXPECT_EQ(lines[1], "Try 'ecc16-explain --help' for more information.");
    }
    // An argument that looks like a negative number is taken for an option, so the message has to
    // tell the user how to pass it as text.
    EXPECT_NE(explain_run({"-5"}).error_output.find("goes after --"), std::string::npos);
}

// Another code through a pipe: its rows and card as the model gives them,
// the list of names, and the program's code by name the default's output.
TEST(ExplainProgram, AnotherCode) {
    ProgramRun run = explain_run({"--code", "list"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, codes::code_list_text());
    EXPECT_EQ(run.error_output, "");

    // The code and length are the strings handed to read_code; an empty length means that --length
    // is not given.
    struct Case {
        std::vector<std::string> arguments;
        std::string code, length;
        unsigned flips;
    };
    // The highest bit in the third code's rows is bit 11, from fc0, so they need 12 columns and
    // the length of 13 adds one more. Its --length comes before --code, so the order of the two
    // must not matter.
    for (const Case& c : {Case{{"--code", "golay-24-12", "--flips", "4", "--tsv", "-", "Bonjour"}, "golay-24-12", "", 4},
                          Case{{"--code=hamming-7-4", "--tsv=-", "--flips", "2", "Bonjour"}, "hamming-7-4", "", 2},
                          Case{{"--length", "13", "--code", "3f,fc0,2a5", "--flips", "3", "--tsv", "-", "Bonjour"},
                               "3f,fc0,2a5", "13", 3}}) {
        run = explain_run(c.arguments);
        ASSERT_EQ(run.exit_status, 0) << run.error_output;
        // Noise and seed keep the model's own defaults, so the comparison also requires the
        // program to start from the same ones.
        explain::Settings settings;
        ASSERT_EQ(explain::read_text("Bonjour", settings.text), "");
        ASSERT_EQ(explain::read_code(c.code, c.length, settings.code), "");
        settings.flips = c.flips;
        EXPECT_EQ(run.output, explain::tsv_table(explain::explore(settings))) << c.code;
        // The same settings as a table, with every word's worked syndrome.
        std::vector<std::string> table_arguments = {"--code", c.code, "--flips", std::to_string(settings.flips)};
        if (!c.length.empty()) table_arguments.insert(table_arguments.end(), {"--length", c.length});
        // The 7 is the length of Bonjour. The number of rows depends on how many data bits the
        // code carries, so it is asked of the model.
        for (unsigned k = 0; k < explain::rows_of_text(7, settings.code); ++k)
            table_arguments.insert(table_arguments.end(), {"--why", std::to_string(k)});
        table_arguments.push_back("Bonjour");
        run = explain_run(table_arguments);
        ASSERT_EQ(run.exit_status, 0) << run.error_output;
        EXPECT_NE(run.output.find("Text decoded: "), std::string::npos);
        for (const std::string& line : lines_of(run.output)) EXPECT_LE(columns_of(line), 80u) << line;
        // The command line the page shows gives the same rows.
        const std::string command = explain::command_line(settings);
        EXPECT_EQ(command_output("cd '" ECC16_BUILD_DIR "' && ./ecc16-explain --tsv - " + command.substr(14)),
                  explain::tsv_table(explain::explore(settings))) << command;
        std::vector<std::string> card_arguments = {"--card", "--code", c.code};
        if (!c.length.empty()) card_arguments.insert(card_arguments.end(), {"--length", c.length});
        run = explain_run(card_arguments);
        ASSERT_EQ(run.exit_status, 0) << run.error_output;
        EXPECT_EQ(run.output, explain::card_text(settings.code));
        for (const std::string& line : lines_of(run.output)) EXPECT_LE(columns_of(line), 80u) << line;
    }
    const ProgramRun by_default = explain_run({"--flips", "3", "--why", "1", "Bonjour"});
    run = explain_run({"--code", "program", "--flips", "3", "--why", "1", "Bonjour"});
    // Naming the program's code must not switch to another layout: table and worked syndrome have
    // to match the default's to the byte.
    EXPECT_EQ(run.output, by_default.output);
    EXPECT_EQ(explain_run({"--card", "--code=program"}).output, explain_run({"--card"}).output);
}

// In a real terminal the flipped bits, failed checks and outcomes are in
// colour; NO_COLOR or TERM=dumb asks for none.
// The code's card, its TSV, the worked syndromes after the table, and what
// the command line refuses of them (and of --p: the tools' one decimal
// syntax).
TEST(ExplainProgram, TheCardAndTheWorkedSyndromes) {
    ProgramRun run = explain_run({"--card"});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, explain::card_text());
    for (const std::string& line : lines_of(run.output)) EXPECT_LE(columns_of(line), 80u) << line;
    run = explain_run({"--card", "--tsv", "-"});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, explain::card_tsv());

    // Both rows have three bits flipped, yet with bits 0 to 2 the error is detected and with bits
    // 8 to 10 the word is miscorrected. Row 1 is asked for first, to tell the order asked from the
    // order of the rows.
    run = explain_run({"--noise", "none", "--flip", "0:0,0:1,0:2,1:8,1:9,1:10", "--why", "1", "--why=0", "AA"});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    const size_t first = run.output.find("Why row 1 (A, miscorrected)"), second = run.output.find("Why row 0 (A, detected)");
    EXPECT_LT(run.output.find("Characters:"), first) << "after the table";
    EXPECT_LT(first, second) << "in the order asked";
    // A missing text gives npos, the largest position, which would satisfy the comparison above;
    // hence a check of its own.
    EXPECT_NE(second, std::string::npos) << run.output;
    for (const std::string& line : lines_of(run.output)) EXPECT_LE(columns_of(line), 80u) << line;

    // Without a text the rows are those of Bonjour, so --why 7 is one too far. The card takes
    // neither a text nor noise options. The C function strtod would read 0x1p-4 and skip a leading
    // tab, so the last cases fail in a program that relies on it alone.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--why", "7"}, {"--why", "-1"}, {"--why", ""}, {"--why", "1x"}, {"--card", "A"}, {"--card", "--flips", "3"},
             {"--card", "--why", "0"}, {"--card=yes"}, {"--p", "0x1p-4"}, {"--p", "\t0.1"}, {"--p", "0.1\n"}}) {
        run = explain_run(arguments);
        EXPECT_EQ(run.exit_status, 2) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(lines_of(run.error_output).size(), 2u) << run.error_output;
    }
}

TEST(ExplainProgram, ColourInATerminalAndNoneWhenRefused) {
    struct Case {
        std::string environment;
        bool colour;
    };
    // NO_COLOR is tried with a terminal type that does have colour, and TERM=dumb without
    // NO_COLOR, so each has to work by itself.
    for (const Case& c : {Case{"TERM=xterm-256color", true}, Case{"TERM=xterm-256color NO_COLOR=1", false},
                          Case{"TERM=dumb", false}}) {
        TmuxPane pane(80, 60, c.environment);
        ASSERT_TRUE(pane.started());
        // The typed line shows "ended $?" on the screen, so waiting for "ended 0" cannot be
        // satisfied by the echo of the command, only by its end with status 0.
        pane.type_literally("'" ECC16_BUILD_DIR "/ecc16-explain' --flips 3 Ab; echo ended $?");
        pane.type("Enter");
        ASSERT_TRUE(pane.wait_for("ended 0", 20)) << pane.screen();
        const std::string screen = pane.screen_with_attributes();
        EXPECT_NE(pane.screen().find("Characters: "), std::string::npos) << pane.screen();
        // tmux writes a cell's colour as ESC [ 31 m or the like, bold as ESC [ 1 m.
        const bool red = screen.find("\x1b[31m") != std::string::npos || screen.find(";31m") != std::string::npos;
        // Red stands for colour in general. It is looked for as a sequence of its own and as the
        // end of a combined one, such as bold and red together.
        EXPECT_EQ(red, c.colour) << c.environment << "\n" << screen;
    }
}

}  // namespace
