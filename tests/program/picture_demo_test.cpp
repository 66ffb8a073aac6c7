// The built program through a pipe, with picture files made here: where it
// finds them, and what a missing or short picture gives (one message on
// standard error for each, the run to its end, status 1). The program is
// copied into a folder of its own so that no picture beside the real one
// is found.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/pcx_fixture.h"
#include "support/run_program.h"

namespace {

// One seed picks both the pixels and the palette, so hubble.pcx from seed 1 and splash.pcx from
// seed 2 are complete files with different content.
std::string good_picture(unsigned seed) {
    return pcx_fixture::file(pcx_fixture::test_pixels(seed), pcx_fixture::test_palette(seed));
}

class PicturesThroughPipe : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test starts without its two
    // folders and the copied program.
    void SetUp() override {
        program_folder_ = root_ + "/program";
        working_folder_ = root_ + "/work";
        ASSERT_EQ(mkdir(program_folder_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(working_folder_.c_str(), 0700), 0);
        options_.program = program_folder_ + "/ecc16";
        // The run starts in a folder apart from the program's, so a test can tell which of the two
        // places a picture was taken from.
        options_.working_directory = working_folder_;
        ASSERT_EQ(system(("cp '" + std::string(ECC16_PROGRAM) + "' '" + options_.program + "'").c_str()), 0);
    }

    std::string in_work(const char* name) const { return working_folder_ + "/" + name; }
    std::string beside_program(const char* name) const { return program_folder_ + "/" + name; }

    // Must stay declared before root_: members are initialised in declaration order, and root_
    // takes its value from this one.
    const TemporaryFolder folder_{"pictures"};
    const std::string root_ = folder_.path();
    std::string program_folder_, working_folder_;
    ProgramOptions options_;
};

// The hexadecimal and binary lines show the same four bytes: 41 and 62 are the typed A and b, each
// followed by one more byte, and D2 is 11010010.
const char* const LAST_TEXT_LINES = "Chaine apres correction: Ab\n\r"
                                    "Chaine en hexadecimal: 41 D2 62 09 \n\r"
                                    "Chaine en binaire: 01000001 11010010 01100010 00001001 \n\r";

// The size test comes first because the subtraction is unsigned: with a text shorter than the end
// it would wrap, and compare would throw out_of_range.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(PicturesThroughPipe, PicturesInTheWorkingFolderRunToTheEndWithStatus0) {
    write_file(in_work("hubble.pcx"), good_picture(1));
    write_file(in_work("splash.pcx"), good_picture(2));
    ProgramRun run = run_program("Ab\n", options_);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.error_output, "");
    // Nothing is written for the picture or the return to text mode.
    EXPECT_TRUE(ends_with(run.output, LAST_TEXT_LINES)) << run.output;
}

TEST_F(PicturesThroughPipe, PicturesBesideTheProgramAreFoundFromElsewhere) {
    write_file(beside_program("hubble.pcx"), good_picture(1));
    write_file(beside_program("splash.pcx"), good_picture(2));
    ProgramRun run = run_program("Ab\n", options_);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.error_output, "");
}

TEST_F(PicturesThroughPipe, TheWorkingFolderComesFirst) {
    // A header and a single run, C5 01, which is five pixels of colour 1. Were the program's
    // folder searched first, the good hubble.pcx there would load and the status would be 0. The
    // one message also shows that splash.pcx is still found beside the program, and that a bad
    // file is not replaced by the good one of the same name.
    write_file(in_work("hubble.pcx"), pcx_fixture::header() + "\xC5\x01");
    write_file(beside_program("hubble.pcx"), good_picture(1));
    write_file(beside_program("splash.pcx"), good_picture(2));
    ProgramRun run = run_program("Ab\n", options_);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.error_output, "Impossible de charger hubble.pcx: fichier trop court pour ses pixels\n\r");
}

struct BadPictures {
    const char* name;
    std::string hubble;  // empty: no such file
    std::string splash;
    const char* messages;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class BadPicturesThroughPipe : public PicturesThroughPipe,
                               public ::testing::WithParamInterface<BadPictures> {};

TEST_P(BadPicturesThroughPipe, EachIsNamedOnStandardErrorAndTheRunEndsWithStatus1) {
    const BadPictures& c = GetParam();
    // An empty string must leave the file out: an empty file would give the message about missing
    // pixels, not "introuvable".
    if (!c.hubble.empty()) write_file(in_work("hubble.pcx"), c.hubble);
    if (!c.splash.empty()) write_file(in_work("splash.pcx"), c.splash);
    ProgramRun run = run_program("Ab\n", options_);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.end_signal, 0);
    EXPECT_EQ(run.error_output, c.messages);
    EXPECT_TRUE(ends_with(run.output, LAST_TEXT_LINES)) << run.output;
}

// The messages are compared whole, so hubble.pcx comes before splash.pcx, and a picture without a
// message must have loaded. The last case has all its pixels and stops where the palette would
// begin.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPicturesThroughPipe,
    ::testing::Values(
        BadPictures{"BothMissing", "", "",
                    "Impossible de charger hubble.pcx: fichier introuvable\n\r"
                    "Impossible de charger splash.pcx: fichier introuvable\n\r"},
        BadPictures{"FirstCutShort", good_picture(1).substr(0, 20000),
                    good_picture(2),
                    "Impossible de charger hubble.pcx: fichier trop court pour ses pixels\n\r"},
        BadPictures{"SecondWithoutPalette", good_picture(1),
                    pcx_fixture::header() + pcx_fixture::encode_rows(pcx_fixture::test_pixels(2)),
                    "Impossible de charger splash.pcx: fichier trop court pour sa palette\n\r"}),
    [](const ::testing::TestParamInfo<BadPictures>& info) { return std::string(info.param.name); });

}  // namespace
