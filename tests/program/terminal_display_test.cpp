// The picture demonstration drawn in a real terminal (a private tmux server,
// no display): at each key wait the pane's cells, read back with their
// colours, are the expected down-scaled frame of the original, damaged and
// corrected picture, in 24-bit colour where COLORTERM says so and in the
// 256-colour palette where it does not; a resize re-fits the picture; TERM=dumb
// and NO_COLOR leave the picture unshown; after the end, Ctrl-C
// or SIGTERM the terminal is back on its normal screen with the cursor
// shown; Ctrl-Z gives the terminal back and fg brings the picture back.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CODE/code.h"
#include "main/main.h"
#include "platform/linux/terminal_picture.h"
#include "platform/pc/display.h"
#include "support/pane_capture.h"
#include "support/pcx_fixture.h"
#include "support/run_program.h"

namespace {

using namespace terminal_display;
using pane_capture::PaneCell;
using pane_capture::parse_capture;

// The cells a frame should show on a terminal of this size.
struct ExpectedPicture {
    PictureFit fit;
    std::vector<Cell> cells;
};

ExpectedPicture expected_picture(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette,
                                 unsigned columns, unsigned rows, bool true_colour = true) {
    ExpectedPicture expected{fit_picture_to_terminal(columns, rows), {}};
    std::vector<uint8_t> dac(DAC_ENTRIES * 3);
    for (unsigned k = 0; k < dac.size(); ++k) dac[k] = dac_level_from_8bit(palette[k]);
    TerminalPictureScaler scaler(expected.fit.columns, 2 * expected.fit.rows);
    std::vector<Rgb> target(expected.fit.columns * 2 * expected.fit.rows);
    scaler.scale(pixels.data(), dac.data(), target.data());
    expected.cells.resize(expected.fit.columns * expected.fit.rows);
    if (!true_colour) {
        std::vector<uint8_t> indexes(target.size());
        PaletteDither().choose(target.data(), expected.fit.columns, 2 * expected.fit.rows, indexes.data());
        for (size_t k = 0; k < target.size(); ++k) target[k] = palette_256_colour(indexes[k]);
    }
    pair_pixels_into_cells(target.data(), expected.fit.columns, expected.fit.rows, expected.cells.data());
    return expected;
}

// How many cells of the pane differ from the expected picture; a cell
// that the pane lacks counts as unlike.
unsigned cells_unlike(const std::vector<std::vector<PaneCell>>& pane, const ExpectedPicture& expected) {
    const PictureFit& fit = expected.fit;
    unsigned unlike = 0;
    for (unsigned row = 0; row < fit.rows; ++row) {
        for (unsigned column = 0; column < fit.columns; ++column) {
            const Cell& want = expected.cells[row * fit.columns + column];
            unsigned line = fit.top_row + row, place = fit.left_column + column;
            if (line >= pane.size() || place >= pane[line].size()) {
                ++unlike;
                continue;
            }
            const PaneCell& cell = pane[line][place];
            bool alike = false;
            if (cell.character == 0x2580)
                alike = cell.has_foreground && cell.has_background &&
                        cell.foreground == want.upper && cell.background == want.lower;
            else if (cell.character == ' ')
                alike = cell.has_background && cell.background == want.upper && cell.background == want.lower;
            unlike += !alike;
        }
    }
    return unlike;
}

class TmuxPane {
public:
    TmuxPane(unsigned columns, unsigned rows, const std::string& command)
        // A server of its own for each pane: one just killed may still be
        // going away when the next pane of the same test starts.
        : socket_("ecc16-picture-" + std::to_string(getpid()) + "-" + std::to_string(panes_made()++)) {
        started_ = run(tmux() + " new-session -d -x " + std::to_string(columns) + " -y " +
                       std::to_string(rows) + " '" + command + "'") == 0;
    }
    ~TmuxPane() { run(tmux() + " kill-server 2>/dev/null"); }
    static unsigned& panes_made() {
        static unsigned count = 0;
        return count;
    }
    bool started() const { return started_; }
    void keys(const std::string& keys) { run(tmux() + " send-keys " + keys); }
    void resize(unsigned columns, unsigned rows) {
        run(tmux() + " resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    std::string text() { return command_output(tmux() + " capture-pane -p"); }
    std::string coloured() { return command_output(tmux() + " capture-pane -e -p -N"); }
    // "alternate cursor": whether the alternate screen is on and the cursor shown.
    std::string modes() { return command_output(tmux() + " display-message -p '#{alternate_on} #{cursor_flag}'"); }
    // The process that the pane's shell runs (0 when there is none), found
    // through /proc: a fresh system may have no ps.
    pid_t child_process_id() {
        const long shell = std::stol("0" + command_output(tmux() + " display-message -p '#{pane_pid}'"));
        DIR* processes = opendir("/proc");
        pid_t child = 0;
        while (dirent* entry = processes ? readdir(processes) : nullptr) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            std::string stat = read_file(std::string("/proc/") + entry->d_name + "/stat");
            size_t name_end = stat.rfind(')');
            if (name_end == std::string::npos) continue;
            // After the name: state, then the parent's process id.
            long parent = 0;
            if (sscanf(stat.c_str() + name_end + 1, " %*c %ld", &parent) == 1 && parent == shell)
                child = static_cast<pid_t>(std::stol(entry->d_name));
        }
        if (processes) closedir(processes);
        return child;
    }
    bool wait_for_modes(const std::string& wanted, int seconds) {
        return wait_until([&] { return modes() == wanted; }, seconds);
    }

    bool wait_for_text(const std::string& wanted, int seconds) {
        return wait_until([&] { return text().find(wanted) != std::string::npos; }, seconds);
    }
    // Waits until the pane shows the picture; the cells still unlike it.
    unsigned wait_for_picture(const ExpectedPicture& expected, int seconds) {
        unsigned unlike = 0;
        wait_until([&] { return (unlike = cells_unlike(parse_capture(coloured()), expected)) == 0; }, seconds);
        return unlike;
    }

private:
    static int run(const std::string& command) { return system(command.c_str()); }
    template <typename Condition>
    static bool wait_until(Condition condition, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::string tmux() const { return "LANG=C.UTF-8 tmux -u -L " + socket_; }
    std::string socket_;
    bool started_ = false;
};

// Colour blocks 20 pixels wide and 25 high, every index with non-zero low
// four bits so that the noise reaches every pixel, in clearly different
// colours.
std::vector<uint8_t> block_pixels() {
    std::vector<uint8_t> pixels(pcx_fixture::PIXELS);
    for (unsigned y = 0; y < pcx_fixture::HEIGHT; ++y)
        for (unsigned x = 0; x < pcx_fixture::WIDTH; ++x)
            pixels[y * pcx_fixture::WIDTH + x] = static_cast<uint8_t>(16 * (x / 20) + 1 + y / 25);
    return pixels;
}

std::vector<uint8_t> vivid_palette() {
    std::vector<uint8_t> palette(pcx_fixture::PALETTE_BYTES);
    for (unsigned entry = 0; entry < 256; ++entry) {
        palette[3 * entry] = static_cast<uint8_t>(entry * 37);
        palette[3 * entry + 1] = static_cast<uint8_t>(entry * 91 + 40);
        palette[3 * entry + 2] = static_cast<uint8_t>(255 - entry * 13);
    }
    return palette;
}

// The damaged picture as the demonstration makes it, through the project's
// own encoder and noise channel.
std::vector<uint8_t> damaged(const std::vector<uint8_t>& pixels) {
    FINDBESTMATRIX();
    std::vector<uint8_t> result(pixels.size());
    std::vector<Codeword> block(32000);
    for (unsigned half = 0; half < 2; ++half) {
        ENCODE(pixels.data() + 32000 * half, block.data(), 32000);
        ADDNOISERAF(block.data(), 32000, 0, PICTURE_NOISE_MIX_TERM, 0);
        EXTRACTFROMCODE(block.data(), result.data() + 32000 * half, 32000);
    }
    return result;
}

// The fixture pictures in a new folder, removed at the end.
class PictureFolder {
public:
    PictureFolder() {
        write_file(folder_ / "hubble.pcx", pcx_fixture::file(block_pixels(), vivid_palette()));
        write_file(folder_ / "splash.pcx", pcx_fixture::file(pcx_fixture::test_pixels(3), pcx_fixture::test_palette(5)));
    }
    const std::string& path() const { return folder_.path(); }

private:
    const TemporaryFolder folder_{"terminal-picture"};
};

// The program in the folder, its end status shown after it; the pane stays
// open with the modes the program left (the shell ignores Ctrl-C itself).
// The terminal is tmux's own ("screen", 8 colours in terminfo): 24-bit
// colour only where COLORTERM says so. `environment`: more settings.
std::string program_in(const PictureFolder& folder, bool true_colour = true, const std::string& environment = "") {
    return "trap : INT; cd " + folder.path() + " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
           (true_colour ? "COLORTERM=truecolor " : "-u COLORTERM ") + environment +
           " " ECC16_PROGRAM "; echo END:$?; exec sleep 600";
}

struct PaneSize { unsigned columns, rows; unsigned resized_columns, resized_rows; bool true_colour; };
void PrintTo(const PaneSize& size, std::ostream* out) {
    *out << size.columns << "x" << size.rows << ", then " << size.resized_columns << "x" << size.resized_rows
         << (size.true_colour ? ", 24-bit" : ", 256 colours");
}

class TerminalPicture : public ::testing::TestWithParam<PaneSize> {};

TEST_P(TerminalPicture, KeyWaitsShowTheDownScaledFramesAndTheEndRestoresTheTerminal) {
    const PaneSize size = GetParam();
    PictureFolder folder;
    const std::vector<uint8_t> first = block_pixels(), palette = vivid_palette();
    const std::vector<uint8_t> noisy = damaged(first);
    ASSERT_NE(noisy, first);

    TmuxPane pane(size.columns, size.rows, program_in(folder, size.true_colour));
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for_text("Saisir une chaine de caracteres:", 30)) << pane.text();
    pane.keys("-l Ab");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for_text("Chaine apres correction: Ab", 30)) << pane.text();
    EXPECT_EQ(pane.modes(), "0 1\n");
    pane.keys("x");

    ExpectedPicture original = expected_picture(first, palette, size.columns, size.rows, size.true_colour);
    EXPECT_EQ(pane.wait_for_picture(original, 30), 0u) << "original";
    EXPECT_EQ(pane.modes(), "1 0\n");
    // Resized while waiting for the key: the picture is fitted again.
    pane.resize(size.resized_columns, size.resized_rows);
    ExpectedPicture refitted =
        expected_picture(first, palette, size.resized_columns, size.resized_rows, size.true_colour);
    EXPECT_EQ(pane.wait_for_picture(refitted, 30), 0u) << "after the resize";

    pane.keys("y");
    ExpectedPicture damage =
        expected_picture(noisy, palette, size.resized_columns, size.resized_rows, size.true_colour);
    ASSERT_NE(damage.cells, refitted.cells) << "the damage does not show";
    EXPECT_EQ(pane.wait_for_picture(damage, 30), 0u) << "damaged";

    pane.keys("z");
    EXPECT_EQ(pane.wait_for_picture(refitted, 30), 0u) << "corrected";

    pane.keys("w");
    ASSERT_TRUE(pane.wait_for_text("END:", 60)) << pane.text();
    EXPECT_NE(pane.text().find("END:0"), std::string::npos) << pane.text();
    EXPECT_EQ(pane.modes(), "0 1\n");
    // Text mode cleared the screen: the text demonstration is gone.
    EXPECT_EQ(pane.text().find("Saisir"), std::string::npos) << pane.text();
}

// Types the line and, at the end of the text demonstration, the key that
// starts the picture demonstration.
void start_picture_demonstration(TmuxPane& pane) {
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for_text("Saisir une chaine de caracteres:", 30)) << pane.text();
    pane.keys("-l Ab");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for_text("Chaine apres correction: Ab", 30)) << pane.text();
    pane.keys("x");
}

// Reaches the first key wait of the picture demonstration.
void reach_first_picture(TmuxPane& pane, unsigned columns = 80, unsigned rows = 24) {
    ASSERT_NO_FATAL_FAILURE(start_picture_demonstration(pane));
    ExpectedPicture original = expected_picture(block_pixels(), vivid_palette(), columns, rows);
    ASSERT_EQ(pane.wait_for_picture(original, 30), 0u);
    ASSERT_EQ(pane.modes(), "1 0\n");
}

TEST(TerminalPictureWayOut, InterruptOrTerminationLeavesTheNormalScreenWithTheCursorShown) {
    struct WayOut { const char* name; const char* status; };
    const WayOut ways_out[] = {{"interrupt", "END:130"}, {"terminate", "END:143"}};
    for (const WayOut& way_out : ways_out) {
        PictureFolder folder;
        TmuxPane pane(80, 24, program_in(folder));
        ASSERT_NO_FATAL_FAILURE(reach_first_picture(pane));
        if (std::string(way_out.name) == "interrupt") pane.keys("C-c");
        else {
            const pid_t program = pane.child_process_id();
            ASSERT_GT(program, 0);
            ASSERT_EQ(kill(program, SIGTERM), 0);
        }
        ASSERT_TRUE(pane.wait_for_text(way_out.status, 30)) << way_out.name << "\n" << pane.text();
        EXPECT_EQ(pane.modes(), "0 1\n") << way_out.name;
    }
}

// A terminal left non-blocking by a parent: the line typed is kept, and
// every frame arrives whole (at 160x50 a frame is larger than the
// terminal's buffer), so the key waits show the expected pictures.
TEST(TerminalPictureWayOut, NonBlockingTerminalGetsTheLineAndWholeFrames) {
    PictureFolder folder;
    TmuxPane pane(160, 50, "trap : INT; cd " + folder.path() +
                               " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER COLORTERM=truecolor "
                               ECC16_BUILD_DIR "/nonblocking_streams " ECC16_PROGRAM
                               " 0<>/dev/tty 1>&0; echo END:$?; exec sleep 600");
    ASSERT_NO_FATAL_FAILURE(reach_first_picture(pane, 160, 50));
    const std::vector<uint8_t> first = block_pixels(), palette = vivid_palette();
    pane.keys("y");
    EXPECT_EQ(pane.wait_for_picture(expected_picture(damaged(first), palette, 160, 50), 30), 0u) << "damaged";
    pane.keys("z w");
    ASSERT_TRUE(pane.wait_for_text("END:0", 60)) << pane.text();
    EXPECT_EQ(pane.modes(), "0 1\n");
}

// Suspension needs a shell with job control, as a user has.
TEST(TerminalPictureWayOut, SuspendedTheTerminalIsGivenBackAndResumedThePictureReturns) {
    PictureFolder folder;
    TmuxPane pane(80, 24, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER COLORTERM=truecolor PS1=READY: sh -i -m");
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.wait_for_text("READY:", 30)) << pane.text();
    pane.keys("'cd " + folder.path() + " && " ECC16_PROGRAM "' Enter");
    ASSERT_NO_FATAL_FAILURE(reach_first_picture(pane));
    pane.keys("C-z");
    EXPECT_TRUE(pane.wait_for_modes("0 1\n", 30)) << pane.modes();
    pane.keys("'fg; echo END:$?' Enter");
    ExpectedPicture original = expected_picture(block_pixels(), vivid_palette(), 80, 24);
    EXPECT_EQ(pane.wait_for_picture(original, 30), 0u);
    EXPECT_EQ(pane.modes(), "1 0\n");
    pane.keys("y z w");
    ASSERT_TRUE(pane.wait_for_text("END:0", 60)) << pane.text();
    EXPECT_EQ(pane.modes(), "0 1\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalPicture,
                         ::testing::Values(PaneSize{160, 50, 120, 40, true}, PaneSize{80, 24, 100, 30, true},
                                           PaneSize{80, 24, 100, 30, false}),
                         [](const ::testing::TestParamInfo<PaneSize>& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) +
                                    (info.param.true_colour ? "" : "Palette256");
                         });

// Where the terminal cannot draw the picture, or the user wants no colour,
// the picture demonstration runs unshown, as for a pipe: the screen stays
// normal and the keys still lead it to its end.
TEST(TerminalPictureUnshown, DumbTerminalOrNoColor) {
    for (const char* environment : {"TERM=dumb", "NO_COLOR=1", "TERM=vt100"}) {
        PictureFolder folder;
        TmuxPane pane(80, 24, program_in(folder, true, environment));
        ASSERT_NO_FATAL_FAILURE(start_picture_demonstration(pane));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(pane.modes(), "0 1\n") << environment;
        pane.keys("y z w");
        ASSERT_TRUE(pane.wait_for_text("END:0", 30)) << environment << "\n" << pane.text();
        EXPECT_EQ(pane.modes(), "0 1\n") << environment;
    }
}

}  // namespace
