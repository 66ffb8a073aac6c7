// The program's command line through pipes: a table of command lines and
// environments with the output, error output and status each gives. A run
// of the demonstration must give the transcript of a run without options,
// byte for byte; --help and --version write on a full device and report it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pcx_fixture.h"
#include "support/run_program.h"

namespace {

const char INPUT[] = "Ab\nwxyz";
const std::string TRY_HELP = "Try 'ecc16 --help' for more information.\n";

std::string usage() {
    ProgramOptions options;
    options.arguments = {"--help"};
    return run_program("", options).output;
}

// A folder of the build's pictures under other names, and of two fixture
// pictures under the usual ones.
class PictureFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system(("mkdir " + root_ + "/own && mkdir " + root_ + "/empty").c_str()), 0);
        write_file(root_ + "/own/hubble.pcx", pcx_fixture::file(pcx_fixture::test_pixels(1), pcx_fixture::test_palette(2)));
        write_file(root_ + "/own/splash.pcx", pcx_fixture::file(pcx_fixture::test_pixels(3), pcx_fixture::test_palette(4)));
        write_file(root_ + "/not-a-folder", "x");
    }
    const TemporaryFolder folder_{"options"};
    const std::string root_ = folder_.path();
};

struct Row {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    // What the output must be: "usage", "version", "transcript" (that of a
    // run without options) or "" (nothing).
    const char* output;
    std::string error_output;  // exact, or with a leading '~': contains
    int status;
};

TEST_F(PictureFolders, TableOfCommandLines) {
    const std::string help = usage();
    ASSERT_EQ(help.rfind("Usage: ecc16 [OPTION]...\n", 0), 0u) << help;
    ProgramRun plain = run_program(INPUT);
    ASSERT_EQ(plain.exit_status, 0);
    const std::string missing_both =
        "Impossible de charger hubble.pcx: fichier introuvable\n\r"
        "Impossible de charger splash.pcx: fichier introuvable\n\r";
    const std::vector<Row> rows = {
        {{"--help"}, {}, "usage", "", 0},
        {{"-h"}, {}, "usage", "", 0},
        {{"--version"}, {}, "version", "", 0},
        {{"-V"}, {}, "version", "", 0},
        {{"--window", "--help"}, {}, "usage", "", 0},
        // A mistake: one line that names it, one that points at the help.
        {{"--bogus"}, {}, "", "ecc16: unknown option '--bogus'\n" + TRY_HELP, 2},
        {{"-x"}, {}, "", "ecc16: unknown option '-x'\n" + TRY_HELP, 2},
        {{"extra"}, {}, "", "ecc16: unexpected argument 'extra'\n" + TRY_HELP, 2},
        {{"--", "--window"}, {}, "", "ecc16: unexpected argument '--window'\n" + TRY_HELP, 2},
        {{"--pictures"}, {}, "", "ecc16: --pictures needs a folder\n" + TRY_HELP, 2},
        {{"--window", "--no-display"}, {}, "", "ecc16: --window and --no-display cannot be used together\n" + TRY_HELP, 2},
        {{"--fullscreen", "--terminal"}, {}, "",
         "ecc16: --fullscreen is for the window; it cannot be used with --terminal\n" + TRY_HELP, 2},
        // Insisting on a display that cannot show: told before the run.
        {{"--window"}, {}, "", "ecc16: --window: no window can open here (no X11 or Wayland display answers)\n", 1},
        {{"--window"}, {"DISPLAY=:4095"}, "", "~--window: no window can open here", 1},
        {{"--terminal"}, {}, "", "ecc16: --terminal: standard output is not a terminal that can draw the picture\n", 1},
        {{"--pictures", root_ + "/nowhere"}, {}, "", "ecc16: --pictures " + root_ + "/nowhere: No such file or directory\n", 1},
        {{"--pictures", root_ + "/not-a-folder"}, {}, "", "~Not a directory\n", 1},
        // Runs: the transcript of a run without options.
        {{}, {"NO_COLOR=1", "TERM=dumb", "COLORTERM=truecolor"}, "transcript", "", 0},
        {{"--no-display"}, {}, "transcript", "", 0},
        {{"--no-display", "--"}, {}, "transcript", "", 0},
        {{"--fullscreen"}, {}, "transcript", "", 0},
        {{"--pictures", root_ + "/own"}, {}, "transcript", "", 0},
        {{"--pictures=" + root_ + "/own", "--no-display"}, {}, "transcript", "", 0},
        // Only that folder: the build's pictures beside the program are not taken.
        {{"--pictures", root_ + "/empty"}, {}, "transcript", missing_both, 1},
    };
    for (const Row& row : rows) {
        std::string line = "ecc16";
        for (const std::string& argument : row.arguments) line += " " + argument;
        ProgramOptions options;
        options.arguments = row.arguments;
        options.environment = row.environment;
        ProgramRun run = run_program(INPUT, options);
        EXPECT_EQ(run.exit_status, row.status) << line << "\n" << run.error_output;
        const std::string output = row.output;
        if (output == "usage") EXPECT_EQ(run.output, help) << line;
        else if (output == "version") EXPECT_EQ(run.output, "ecc16 1.0.0\n") << line;
        else if (output == "transcript") EXPECT_EQ(run.output, plain.output) << line;
        else EXPECT_EQ(run.output, "") << line;
        if (!row.error_output.empty() && row.error_output[0] == '~')
            EXPECT_NE(run.error_output.find(row.error_output.substr(1)), std::string::npos) << line << "\n" << run.error_output;
        else
            EXPECT_EQ(run.error_output, row.error_output) << line;
    }
}

// What cannot be written is not reported as success.
TEST(OptionsOutput, HelpAndVersionOnAFullDeviceFail) {
    for (const char* option : {"--help", "--version"}) {
        const std::string status = command_output(std::string(ECC16_PROGRAM " ") + option + " > /dev/full 2>/dev/null; echo $?");
        EXPECT_EQ(status, "1\n") << option;
    }
}

}  // namespace
