// The built program with a first picture file of every kind that can go
// wrong (cut at each place that matters, far too long, a folder,
// unreadable, a named pipe, a symbolic link loop, a file whose reads wait
// for ever) beside a valid second one: each gives its one message on
// standard error, the run still goes to its end, and the status says
// whether every picture loaded. The program is copied into a folder of its
// own, so no picture beside the real one is found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/pcx_fixture.h"
#include "support/run_program.h"

namespace {

const uid_t NOBODY_ID = 65534;

std::string good_picture(unsigned seed) {
    return pcx_fixture::file(pcx_fixture::test_pixels(seed), pcx_fixture::test_palette(seed));
}

// Pixel data of the whole picture in runs of 63 of one colour (the last
// run goes past the 64,000th pixel): 1,016 runs, 2,032 bytes.
std::string pixels_in_long_runs() {
    std::string data;
    for (unsigned pixels = 0; pixels < pcx_fixture::PIXELS; pixels += 63) data += "\xFF\x35";
    return data;
}

std::string palette() { return pcx_fixture::palette_bytes(pcx_fixture::test_palette(3)); }

const char* const LAST_TEXT_LINES = "Chaine apres correction: Ab\n\r"
                                    "Chaine en hexadecimal: 41 D2 62 09 \n\r"
                                    "Chaine en binaire: 01000001 11010010 01100010 00001001 \n\r";

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string message(const char* cause) {
    return std::string("Impossible de charger hubble.pcx: ") + cause + "\n\r";
}
const std::string NO_PIXELS = message("fichier trop court pour ses pixels");
const std::string NO_PALETTE = message("fichier trop court pour sa palette");
const std::string DENIED = message("acces refuse");
const std::string NO_PATH = message("chemin introuvable");
const std::string READ_ERROR = message("erreur de lecture");

// A link to a regular file whose reads wait for ever, as those of
// /proc/kmsg do (tests/tools/waiting_file_system), mounted on /mnt in a
// mount namespace of the test process's own; skips without the rights.
pid_t waiting_file_system = -1;
void link_to_a_file_whose_reads_wait(const std::string& path) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of the test's own here (it needs root)";
    waiting_file_system = fork();
    if (waiting_file_system == 0) {
        execl(ECC16_BUILD_DIR "/waiting_file_system", "waiting_file_system", "/mnt", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string file = "/mnt/waits.pcx";
    struct stat status;
    for (int tries = 0; tries < 500 && (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)); ++tries)
        usleep(10000);
    if (stat(file.c_str(), &status) != 0) GTEST_SKIP() << "no FUSE file system here";
    ASSERT_EQ(symlink(file.c_str(), path.c_str()), 0);
}
void end_waiting_file_system() {
    if (waiting_file_system <= 0) return;
    kill(waiting_file_system, SIGKILL);
    waitpid(waiting_file_system, nullptr, 0);
    waiting_file_system = -1;
}

struct FileClass {
    const char* name;
    // Puts hubble.pcx in place at this path.
    std::function<void(const std::string& path)> make;
    std::string messages;
    int status;
    bool unreadable_to_its_owner;  // needs a user that permissions stop
    std::function<void()> clean_up = [] {};  // what `make` left outside the test's folder
};

void PrintTo(const FileClass& file_class, std::ostream* out) { *out << file_class.name; }

void write_bytes(const std::string& bytes, const std::string& path) { write_file(path, bytes); }
std::function<void(const std::string&)> bytes(std::string content) {
    return [content](const std::string& path) { write_bytes(content, path); };
}

const FileClass FILE_CLASSES[] = {
    {"Empty", bytes(""), NO_PIXELS, 1, false},
    {"HeaderCutShort127", bytes(pcx_fixture::header().substr(0, 127)), NO_PIXELS, 1, false},
    {"HeaderAlone128", bytes(pcx_fixture::header()), NO_PIXELS, 1, false},
    {"OnePixelByte129", bytes(pcx_fixture::header() + "\x05"), NO_PIXELS, 1, false},
    {"PaletteSize768", bytes(std::string(768, '\x11')), NO_PIXELS, 1, false},
    {"PaletteAndMarker769", bytes(std::string(769, '\xFF')), NO_PIXELS, 1, false},
    {"EndsInsideARun", bytes(pcx_fixture::header() + pixels_in_long_runs().substr(0, 1001)), NO_PIXELS, 1, false},
    {"PixelsButNoRoomForThePalette",
     bytes(pcx_fixture::header() + pixels_in_long_runs() + palette().substr(0, 767)), NO_PALETTE, 1, false},
    {"TenMegabytes",
     [](const std::string& path) {
         write_bytes(pcx_fixture::header() + pixels_in_long_runs() + std::string(10u << 20, '\0') + palette(),
                     path);
     },
     "", 0, false},
    {"Folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, DENIED, 1, false},
    {"NoReadPermission",
     [](const std::string& path) {
         write_bytes(good_picture(1), path);
         ASSERT_EQ(chmod(path.c_str(), 0200), 0);
     },
     DENIED, 1, true},
    // Neither the open nor a read may wait for a writer that never comes.
    {"NamedPipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, DENIED, 1, false},
    {"SymbolicLinkLoop", [](const std::string& path) { ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0); },
     NO_PATH, 1, false},
    // A read waits 2 s at most.
    {"ReadsThatWaitForEver", link_to_a_file_whose_reads_wait, READ_ERROR, 1, false, end_waiting_file_system},
};

class PictureFileClass : public ::testing::TestWithParam<FileClass> {
protected:
    void SetUp() override {
        std::string program_folder = root_ + "/program";
        options_.working_directory = root_ + "/work";
        options_.program = program_folder + "/ecc16";
        // Open to every user, for the run without privileges.
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(program_folder.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(options_.working_directory.c_str(), 0755), 0);
        ASSERT_EQ(system(("cp '" ECC16_PROGRAM "' '" + options_.program + "'").c_str()), 0);
        write_bytes(good_picture(2), options_.working_directory + "/splash.pcx");
    }
    void TearDown() override { GetParam().clean_up(); }

    const TemporaryFolder folder_{"file-classes"};
    const std::string root_ = folder_.path();
    ProgramOptions options_;
};

TEST_P(PictureFileClass, GivesItsMessageRunsToTheEndAndEndsWithItsStatus) {
    const FileClass& file_class = GetParam();
    file_class.make(options_.working_directory + "/hubble.pcx");
    if (IsSkipped() || HasFatalFailure()) return;
    ProgramRun run;
    if (file_class.unreadable_to_its_owner && geteuid() == 0) {
        // Permissions do not stop root: the program runs as nobody.
        ProgramOptions as_nobody = options_;
        as_nobody.user_id = NOBODY_ID;
        run = run_program("Ab\nabcd", as_nobody);
        if (run.exit_status >= 125)
            GTEST_SKIP() << "cannot run the program as the user nobody here (status " << run.exit_status
                         << "): its folder or the build folder is closed to that user";
    } else {
        run = run_program("Ab\nabcd", options_);
    }
    EXPECT_EQ(run.end_signal, 0);
    EXPECT_EQ(run.exit_status, file_class.status);
    EXPECT_EQ(run.error_output, file_class.messages);
    EXPECT_TRUE(ends_with(run.output, LAST_TEXT_LINES)) << run.output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, PictureFileClass, ::testing::ValuesIn(FILE_CLASSES),
    [](const ::testing::TestParamInfo<FileClass>& info) { return std::string(info.param.name); });

}  // namespace
