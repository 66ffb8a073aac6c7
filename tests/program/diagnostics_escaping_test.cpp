// What a user typed, shown in a diagnostic by each of the four programs:
// an unknown option or a wrong value with terminal controls (OSC, CSI as
// a C1 byte and as UTF-8) and invalid UTF-8 comes out with them written
// as \xNN, through the process, standard error captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

struct Case {
    const char* program;                 // in the build folder
    std::vector<std::string> arguments;  // the typed one last
    const char* shown;                   // what the message holds of it
    int status = 2;                      // 1: a file named so cannot be written
};

const std::string OSC = "\x1b]2;pwned\x07", C1 = "\x9b" "2J", UTF8_C1 = "\xc2\x9b" "2J", BROKEN = "\xff\xc3";

TEST(DiagnosticsEscaping, EveryProgramWritesOutWhatATerminalWouldActOn) {
    const Case cases[] = {
        {"ecc16", {"--" + OSC}, "'--\\x1b]2;pwned\\x07'"},
        {"ecc16", {"--no-display", "x" + UTF8_C1}, "'x\\xc2\\x9b2J'"},
        {"ecc16", {"--" + C1 + BROKEN}, "'--\\x9b2J\\xff\\xc3'"},
        {"ecc16-lab", {"--" + OSC}, "'--\\x1b]2;pwned\\x07'"},
        {"ecc16-lab", {"--bsc", UTF8_C1}, "'\\xc2\\x9b2J'"},
        {"ecc16-lab", {"--method", C1 + BROKEN}, "'\\x9b2J\\xff\\xc3'"},
        {"ecc16-pcx", {"--" + OSC}, "'--\\x1b]2;pwned\\x07'"},
        {"ecc16-pcx", {"--" + UTF8_C1 + BROKEN}, "'--\\xc2\\x9b2J\\xff\\xc3'"},
        {"ecc16-explain", {"--" + OSC}, "'--\\x1b]2;pwned\\x07'"},
        {"ecc16-explain", {"--" + UTF8_C1}, "'--\\xc2\\x9b2J'"},
        {"ecc16-explain", {"--p", C1 + BROKEN}, "'\\x9b2J\\xff\\xc3'"},
        // File names in the messages of the tools' shared writer and reader.
        {"ecc16-explain", {"--tsv", "none" + OSC + "/x", "A"}, "none\\x1b]2;pwned\\x07/x", 1},
        {"ecc16-lab", {"--exact", "--bsc", "0.1", "--svg", "none" + UTF8_C1 + "/x"}, "none\\xc2\\x9b2J/x", 1},
        {"ecc16-pcx", {"in" + OSC + BROKEN + ".png", "out.pcx"}, "in\\x1b]2;pwned\\x07\\xff\\xc3.png", 1},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        options.program = std::string(ECC16_BUILD_DIR) + "/" + c.program;
        options.arguments = c.arguments;
        const ProgramRun run = run_program("", options);
        const std::string& typed = c.arguments.back();
        EXPECT_EQ(run.exit_status, c.status) << c.program << " " << testing::PrintToString(typed);
        EXPECT_NE(run.error_output.find(c.shown), std::string::npos)
            << c.program << ": " << testing::PrintToString(run.error_output);
        unsigned raw_bytes = 0;  // the messages are ASCII, lines and all
        for (char byte : run.error_output)
            raw_bytes += byte != '\n' && !(byte >= 0x20 && byte < 0x7F);
        EXPECT_EQ(raw_bytes, 0u) << c.program << ": " << testing::PrintToString(run.error_output);
        if (c.status == 2) EXPECT_EQ(run.output, "") << c.program;
    }
}

}  // namespace
