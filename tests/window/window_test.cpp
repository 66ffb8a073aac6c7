// The program's window on a real X server (an Xvfb that the tests start on
// a free display): the first picture at the first key wait in its colours
// and at 4:3, sharp; the black bars of a resized window; full screen and
// back under a window manager, from --fullscreen too, and F11 without a
// window manager; the title at each key wait; keys typed in the window, a
// held key
// counting once; the run ending cleanly when the window is closed (also
// from a real terminal, whose modes come back) or when the demonstration
// is over, an event sent to a window gone costing only the event; and
// runs where no window can open or none is wanted, which go on quietly
// without one; which display each command line opens.
//
// Screenshots are taken with ImageMagick's import, keys typed with xdotool
// through the XTEST extension, and the window closed as a window manager
// closes it (WM_DELETE_WINDOW). Every wait is bounded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pcx_fixture.h"
#include "support/xvfb.h"
#include "support/run_program.h"
#include "window/x11_client.h"

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << "(" << colour.red << "," << colour.green << "," << colour.blue << ")";
}

const Rgb BLACK = {0, 0, 0};

// The fixture's four quadrants: colour indexes with non-zero low bits, so
// that the noise shows, and palette bytes whose DAC levels expand to known
// 8-bit values (80h is level 32, shown as 130, not 128).
struct Quadrant {
    uint8_t index;
    uint8_t palette[3];
    Rgb shown;
};
const Quadrant TOP_LEFT = {0x01, {0xFC, 0x00, 0x00}, {255, 0, 0}};
const Quadrant TOP_RIGHT = {0x02, {0x00, 0xFF, 0x00}, {0, 255, 0}};
const Quadrant BOTTOM_LEFT = {0x03, {0x00, 0x00, 0xFC}, {0, 0, 255}};
const Quadrant BOTTOM_RIGHT = {0x04, {0x80, 0x80, 0x80}, {130, 130, 130}};

std::string quadrant_picture(bool flipped) {
    std::vector<uint8_t> pixels(pcx_fixture::PIXELS);
    std::vector<uint8_t> palette(pcx_fixture::PALETTE_BYTES, 0);
    for (const Quadrant* q : {&TOP_LEFT, &TOP_RIGHT, &BOTTOM_LEFT, &BOTTOM_RIGHT})
        for (int c = 0; c < 3; ++c) palette[q->index * 3 + c] = q->palette[c];
    for (unsigned y = 0; y < pcx_fixture::HEIGHT; ++y)
        for (unsigned x = 0; x < pcx_fixture::WIDTH; ++x) {
            bool top = (y < 100) != flipped, left = x < 160;
            pixels[y * pcx_fixture::WIDTH + x] =
                (top ? (left ? TOP_LEFT : TOP_RIGHT) : (left ? BOTTOM_LEFT : BOTTOM_RIGHT)).index;
        }
    return pcx_fixture::file(pixels, palette);
}

// The folder's path, the two pictures written in it.
std::string with_pictures(const TemporaryFolder& folder) {
    write_file(folder / "hubble.pcx", quadrant_picture(false));
    write_file(folder / "splash.pcx", quadrant_picture(true));
    return folder.path();
}

uint64_t now_ms() {
    timespec moment;
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return static_cast<uint64_t>(moment.tv_sec) * 1000 + static_cast<uint64_t>(moment.tv_nsec) / 1'000'000;
}

// Polls `done` every 50 ms for up to `limit_ms`.
bool eventually(const std::function<bool()>& done, int limit_ms) {
    uint64_t deadline = now_ms() + static_cast<uint64_t>(limit_ms);
    for (;;) {
        if (done()) return true;
        if (now_ms() > deadline) return false;
        usleep(50'000);
    }
}

// A tool's standard output, run on the X server, at most 10 s.
std::string tool_output(const std::string& display, const std::string& command) {
    return command_output("DISPLAY=" + display + " timeout 10 " + command + " 2>/dev/null");
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // The smallest rectangle holding every pixel that is not black.
    void lit_bounds(int* left, int* top, int* right, int* bottom) const {
        *left = width, *top = height, *right = -1, *bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!(at(x, y) == BLACK)) {
                    if (x < *left) *left = x;
                    if (x > *right) *right = x;
                    if (y < *top) *top = y;
                    if (y > *bottom) *bottom = y;
                }
    }
};

// The window's content as ImageMagick reads it from the server (PPM).
Screenshot screenshot(const std::string& display, const std::string& window) {
    std::string ppm = tool_output(display, "import -window " + window + " -depth 8 ppm:-");
    Screenshot shot;
    int max_value = 0, consumed = 0;
    if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &max_value, &consumed) != 3 ||
        max_value != 255)
        return {};
    size_t start = static_cast<size_t>(consumed) + 1, bytes = static_cast<size_t>(shot.width) * shot.height * 3;
    if (ppm.size() < start + bytes) return {};
    shot.rgb.assign(ppm.begin() + static_cast<long>(start), ppm.begin() + static_cast<long>(start + bytes));
    return shot;
}

std::string find_window(const std::string& display) {
    std::string found = tool_output(display, "xdotool search --onlyvisible --name '^ecc16( |$)'");
    return found.substr(0, found.find('\n'));
}

// The program on the X server, its standard input a pipe held open so
// that its key waits wait for the window's keys.
class ProgramOnServer {
public:
    ProgramOnServer(const std::string& display, const std::string& folder, const char* argument = nullptr)
        : folder_(folder) {
        int input[2];
        if (pipe(input) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(input[1]);
            dup2(input[0], 0);
            int out = open((folder + "/output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open((folder + "/error").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            if (chdir(folder.c_str()) != 0) _exit(126);
            execl(ECC16_PROGRAM, ECC16_PROGRAM, argument, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        input_ = input[1];
    }
    ~ProgramOnServer() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    bool ends_within(int limit_ms) {
        ended_ = eventually([&] { return waitpid(pid_, &status_, WNOHANG) == pid_; }, limit_ms);
        return ended_;
    }
    int exit_status() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string output() const { return read_file(folder_ + "/output"); }
    std::string error_output() const { return read_file(folder_ + "/error"); }

private:
    std::string folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

const char TEXT_DEMO_INPUT[] = "HELLO\rk";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start"; }
    ~WindowTest() override { program_.reset(); }

    // Starts the run, types the text demonstration's input and waits for
    // the first picture in the window.
    void run_to_first_picture(const char* argument = nullptr) {
        program_.reset(new ProgramOnServer(server_.display(), folder_, argument));
        program_->type(TEXT_DEMO_INPUT);
        ASSERT_TRUE(eventually([&] { return !(window_ = find_window(server_.display())).empty(); }, 20'000))
            << "no window";
        ASSERT_TRUE(eventually([&] { return shows_at(0.25, 0.25, TOP_LEFT.shown); }, 10'000)) << "no picture";
    }

    Screenshot shot() const { return screenshot(server_.display(), window_); }
    bool shows_at(double x_fraction, double y_fraction, const Rgb& colour) const {
        Screenshot s = shot();
        return s.width > 0 && s.at(static_cast<int>(s.width * x_fraction), static_cast<int>(s.height * y_fraction)) == colour;
    }
    // All four quadrants in the first picture's colours (the second one,
    // upside down, never shows them so).
    bool shows_first_picture() const {
        Screenshot s = shot();
        if (s.width == 0) return false;
        return s.at(s.width / 4, s.height / 4) == TOP_LEFT.shown &&
               s.at(s.width * 3 / 4, s.height / 4) == TOP_RIGHT.shown &&
               s.at(s.width / 4, s.height * 3 / 4) == BOTTOM_LEFT.shown &&
               s.at(s.width * 3 / 4, s.height * 3 / 4) == BOTTOM_RIGHT.shown;
    }
    void press_keys(const std::string& keys) {
        tool_output(server_.display(), "xdotool windowfocus " + window_ + " key --delay 50 " + keys);
    }

    Xvfb server_;
    const TemporaryFolder pictures_{"window"};
    const std::string folder_ = with_pictures(pictures_);
    std::unique_ptr<ProgramOnServer> program_;
    std::string window_;
};

// Along a line of pixels that crosses one edge between two colours, every
// pixel is one of them except at most one blended pixel at the edge.
void expect_sharp_edge(const std::vector<Rgb>& line, const Rgb& first, const Rgb& second, size_t edge) {
    int blended = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        if (k + 1 < edge) EXPECT_EQ(line[k], first) << "pixel " << k;
        else if (k > edge) EXPECT_EQ(line[k], second) << "pixel " << k;
        else if (!(line[k] == first) && !(line[k] == second)) ++blended;
    }
    EXPECT_LE(blended, 1);
}

TEST_F(WindowTest, ShowsTheFirstPictureAtFourToThreeInItsColoursAndSharp) {
    run_to_first_picture();
    Screenshot s = shot();
    // 1280x1024: three quarters is 960x768, so 3 x 320x240.
    ASSERT_EQ(s.width, 960);
    ASSERT_EQ(s.height, 720);
    int left, top, right, bottom;
    s.lit_bounds(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 959);
    EXPECT_EQ(bottom, 719);
    EXPECT_EQ(s.at(240, 180), TOP_LEFT.shown);
    EXPECT_EQ(s.at(720, 180), TOP_RIGHT.shown);
    EXPECT_EQ(s.at(240, 540), BOTTOM_LEFT.shown);
    EXPECT_EQ(s.at(720, 540), BOTTOM_RIGHT.shown);

    // 3 screen pixels a picture pixel across: the edge is exact. 3.6 down
    // (the 1.2 of a VGA monitor's pixel): at most one blended row.
    std::vector<Rgb> row, column;
    for (int x = 0; x < s.width; ++x) row.push_back(s.at(x, 180));
    for (int y = 0; y < s.height; ++y) column.push_back(s.at(240, y));
    for (int x = 0; x < s.width; ++x) EXPECT_EQ(row[x], x < 480 ? TOP_LEFT.shown : TOP_RIGHT.shown) << x;
    expect_sharp_edge(column, TOP_LEFT.shown, BOTTOM_LEFT.shown, 360);
}

TEST_F(WindowTest, AResizedWindowKeepsTheShapeBetweenBlackBars) {
    run_to_first_picture();
    struct Case {
        int width, height;
        int left, top, right, bottom;  // of the picture
    };
    const Case cases[] = {
        {1000, 600, 100, 0, 899, 599},  // wider: bars left and right
        {640, 800, 0, 160, 639, 639},   // taller: bars above and below
        {400, 300, 0, 0, 399, 299},     // 4:3, smaller than the first size
    };
    for (const Case& c : cases) {
        tool_output(server_.display(),
                    "xdotool windowsize " + window_ + " " + std::to_string(c.width) + " " + std::to_string(c.height));
        Screenshot s;
        bool drawn = eventually(
            [&] {
                s = shot();
                int left, top, right, bottom;
                s.lit_bounds(&left, &top, &right, &bottom);
                return s.width == c.width && s.height == c.height && left == c.left && top == c.top &&
                       right == c.right && bottom == c.bottom;
            },
            10'000);
        EXPECT_TRUE(drawn) << c.width << "x" << c.height;
        if (!drawn) continue;
        int picture_width = c.right - c.left + 1, picture_height = c.bottom - c.top + 1;
        EXPECT_EQ(s.at(c.left + picture_width / 4, c.top + picture_height / 4), TOP_LEFT.shown);
        EXPECT_EQ(s.at(c.left + picture_width * 3 / 4, c.top + picture_height * 3 / 4), BOTTOM_RIGHT.shown);
    }
}

// The title says what the next key does; the program's name while the
// effects run.
TEST_F(WindowTest, TheTitleSaysWhatTheNextKeyDoes) {
    run_to_first_picture();
    // What window managers show (_NET_WM_NAME, in UTF-8), and the name for
    // older ones (WM_NAME, in Latin-1).
    const auto title = [&] {
        return tool_output(server_.display(), "xprop -id " + window_ + " _NET_WM_NAME WM_NAME");
    };
    const auto both = [](const std::string& utf8, const std::string& latin1) {
        return "_NET_WM_NAME(UTF8_STRING) = \"" + utf8 + "\"\nWM_NAME(STRING) = \"" + latin1 + "\"\n";
    };
    const char* const waits[] = {"(2/4) : les degats", "(3/4) : la correction", "(4/4) : la fin"};
    for (const char* step : waits) {
        const std::string wanted = both(std::string("ecc16 \u2014 appuyez sur une touche ") + step,
                                        std::string("ecc16 - appuyez sur une touche ") + step);
        EXPECT_TRUE(eventually([&] { return title() == wanted; }, 10'000)) << title();
        press_keys("x");
    }
    // The fade to black and the flows take 3 s.
    EXPECT_TRUE(eventually([&] { return title() == both("ecc16", "ecc16"); }, 3'000)) << title();
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    ASSERT_TRUE(program_->ends_within(30'000));
    EXPECT_EQ(program_->exit_status(), 0);
}

TEST_F(WindowTest, AKeyHeldDownCountsOnce) {
    run_to_first_picture();
    // Held for a second and a half: the X server repeats it many times.
    tool_output(server_.display(), "xdotool windowfocus " + window_ + " keydown space sleep 1.5 keyup space");
    // One more key: with the held key counted once, the run now waits
    // after the corrected picture, which shows the first picture's colours.
    press_keys("x");
    ASSERT_TRUE(eventually([&] { return shows_first_picture(); }, 10'000));
    usleep(1'000'000);
    EXPECT_TRUE(shows_first_picture()) << "the demonstration went on";
    EXPECT_FALSE(program_->ends_within(0));
    press_keys("z");
    ASSERT_TRUE(program_->ends_within(30'000));
    EXPECT_EQ(program_->exit_status(), 0);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunCleanly) {
    run_to_first_picture();
    press_keys("space");
    // The key reached the program: the picture fades to white.
    EXPECT_TRUE(eventually([&] { return !shows_at(0.25, 0.25, TOP_LEFT.shown); }, 10'000));
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    ASSERT_TRUE(program_->ends_within(10'000)) << "the run did not end";
    EXPECT_EQ(program_->exit_status(), 0);
    EXPECT_EQ(program_->error_output(), "");
    EXPECT_EQ(find_window(server_.display()), "");
}

// A window that goes away while the program is sending it an event costs
// the event, not the run: here the answer to a drag whose source is gone.
TEST_F(WindowTest, AnEventToAWindowGoneIsLostWithoutEndingTheRun) {
    run_to_first_picture();
    ASSERT_TRUE(drag_from_a_window_gone(server_.display(), window_));
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    ASSERT_TRUE(program_->ends_within(10'000)) << "the run did not end";
    EXPECT_EQ(program_->exit_status(), 0);
    EXPECT_EQ(program_->error_output(), "");
}

TEST_F(WindowTest, ClosingTheWindowAfterAPictureFailedReportsTheFailure) {
    write_file(folder_ + "/hubble.pcx", "too short");
    program_.reset(new ProgramOnServer(server_.display(), folder_));
    program_->type(TEXT_DEMO_INPUT);
    ASSERT_TRUE(eventually([&] { return !(window_ = find_window(server_.display())).empty(); }, 20'000))
        << "no window";
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    ASSERT_TRUE(program_->ends_within(10'000)) << "the run did not end";
    EXPECT_EQ(program_->exit_status(), 1);
    EXPECT_EQ(program_->error_output(), "Impossible de charger hubble.pcx: fichier trop court pour ses pixels\n\r");
}

TEST_F(WindowTest, KeysInTheWindowRunTheDemonstrationToItsEnd) {
    run_to_first_picture();
    // Three presses at once wait in the type-ahead buffer for the three
    // key waits; a held key (its repeats) would count once.
    press_keys("space Return x");
    ASSERT_TRUE(program_->ends_within(60'000)) << "the run did not end";
    EXPECT_EQ(program_->exit_status(), 0);
    EXPECT_EQ(program_->error_output(), "");
    EXPECT_EQ(find_window(server_.display()), "");

    // The window wrote nothing of its own: the output is that of a run
    // without a window.
    ProgramOptions options;
    options.working_directory = folder_;
    ProgramRun headless = run_program(std::string(TEXT_DEMO_INPUT) + "abc", options);
    EXPECT_EQ(program_->output(), headless.output);
}

// A window manager on the X server, for what only a window manager does:
// full screen. Stopped at the end.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) {
        pid_ = fork();
        if (pid_ == 0) {
            int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 1);
            dup2(quiet, 2);
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status;
        if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5000)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // Whether it runs: it owns the screen's window manager selection.
    bool running(const std::string& display) const {
        return tool_output(display, "xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    }

private:
    pid_t pid_ = -1;
};

TEST_F(WindowTest, FullScreenAndBackWithF11AndAltEnterWhichAreNoKeys) {
    WindowManager manager(server_.display());
    ASSERT_TRUE(eventually([&] { return manager.running(server_.display()); }, 10'000)) << "no openbox";
    run_to_first_picture();
    auto picture_fills = [&](int width, int height, int left, int top, int right, int bottom) {
        Screenshot s = shot();
        int l, t, r, b;
        s.lit_bounds(&l, &t, &r, &b);
        return s.width == width && s.height == height && l == left && t == top && r == right && b == bottom;
    };
    // Full screen on 1280x1024: 1280x960 between bars above and below.
    tool_output(server_.display(), "xdotool windowactivate --sync " + window_ + " key F11");
    EXPECT_TRUE(eventually([&] { return picture_fills(1280, 1024, 0, 32, 1279, 991); }, 10'000));
    tool_output(server_.display(), "xdotool windowactivate --sync " + window_ + " key alt+Return");
    EXPECT_TRUE(eventually([&] { return picture_fills(960, 720, 0, 0, 959, 719); }, 10'000));
    tool_output(server_.display(), "xdotool windowactivate --sync " + window_ + " key alt+KP_Enter");
    EXPECT_TRUE(eventually([&] { return picture_fills(1280, 1024, 0, 32, 1279, 991); }, 10'000));
    // Had any of them been a key, the fade to white (a quarter of a second)
    // would be over by now.
    usleep(1'000'000);
    EXPECT_TRUE(shows_first_picture());
    // Minimised and brought back, the window shows the picture again.
    tool_output(server_.display(), "xdotool windowminimize --sync " + window_);
    tool_output(server_.display(), "xdotool windowactivate --sync " + window_);
    EXPECT_TRUE(eventually([&] { return picture_fills(1280, 1024, 0, 32, 1279, 991) && shows_first_picture(); },
                           10'000));
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    ASSERT_TRUE(program_->ends_within(10'000));
    EXPECT_EQ(program_->exit_status(), 0);
}

// With no window manager nothing answers the request for full screen: the
// window keeps its size, and the picture still fills it (it was drawn for
// the whole screen, so only a corner showed).
TEST_F(WindowTest, F11WithoutAWindowManagerKeepsThePictureFittedToTheWindow) {
    run_to_first_picture();
    auto fills_first_size = [&] {
        Screenshot s = shot();
        int left, top, right, bottom;
        s.lit_bounds(&left, &top, &right, &bottom);
        return s.width == 960 && s.height == 720 && left == 0 && top == 0 && right == 959 && bottom == 719 &&
               s.at(240, 180) == TOP_LEFT.shown && s.at(720, 540) == BOTTOM_RIGHT.shown;
    };
    for (const char* key : {"F11", "alt+Return"}) {
        press_keys(key);
        usleep(1'000'000);  // the switch and its redraw are done by now
        EXPECT_TRUE(eventually(fills_first_size, 10'000)) << key;
    }
    EXPECT_TRUE(shows_first_picture());
}

// --fullscreen: the window opens full screen, and Alt+Enter gives the
// window of the usual size.
TEST_F(WindowTest, FullScreenOptionOpensTheWindowFullScreen) {
    WindowManager manager(server_.display());
    ASSERT_TRUE(eventually([&] { return manager.running(server_.display()); }, 10'000)) << "no openbox";
    run_to_first_picture("--fullscreen");
    auto picture_fills = [&](int width, int height, int left, int top, int right, int bottom) {
        Screenshot s = shot();
        int l, t, r, b;
        s.lit_bounds(&l, &t, &r, &b);
        return s.width == width && s.height == height && l == left && t == top && r == right && b == bottom;
    };
    EXPECT_TRUE(eventually([&] { return picture_fills(1280, 1024, 0, 32, 1279, 991); }, 10'000));
    tool_output(server_.display(), "xdotool windowactivate --sync " + window_ + " key alt+Return");
    EXPECT_TRUE(eventually([&] { return picture_fills(960, 720, 0, 0, 959, 719); }, 10'000));
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    ASSERT_TRUE(program_->ends_within(10'000));
    EXPECT_EQ(program_->exit_status(), 0) << program_->error_output();
}

// A private tmux server whose shell reaches the X server and starts in
// the folder with the pictures.
class TmuxWithDisplay {
public:
    TmuxWithDisplay(const std::string& display, const std::string& folder)
        : socket_("ecc16-window-" + std::to_string(getpid()) + "-" + std::to_string(instances()++)) {
        started_ = shell(tmux() + " new-session -d -x 120 -y 40 -c " + folder +
                         " 'env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + display + " sh'") == 0;
    }
    ~TmuxWithDisplay() { shell(tmux() + " kill-server 2>/dev/null"); }
    bool started() const { return started_; }
    void type(const std::string& keys) { shell(tmux() + " send-keys " + keys); }
    std::string screen() const { return tool_output("", tmux() + " capture-pane -p -J"); }
    bool alternate_screen() const { return tool_output("", tmux() + " display-message -p '#{alternate_on}'") == "1\n"; }

private:
    static int& instances() {
        static int count = 0;
        return count;
    }
    static int shell(const std::string& command) { return system(command.c_str()); }
    std::string tmux() const { return "env LANG=C.UTF-8 tmux -u -L " + socket_; }
    std::string socket_;
    bool started_ = false;
};

TEST_F(WindowTest, ClosingTheWindowGivesTheTerminalBackAsItWas) {
    TmuxWithDisplay terminal(server_.display(), folder_);
    ASSERT_TRUE(terminal.started());
    terminal.type("'stty -g > before; " ECC16_PROGRAM "; echo END:$?; stty -g > after' Enter");
    ASSERT_TRUE(eventually([&] { return terminal.screen().find("Saisir") != std::string::npos; }, 30'000))
        << terminal.screen();
    terminal.type("HELLO Enter k");
    ASSERT_TRUE(eventually([&] { return !(window_ = find_window(server_.display())).empty(); }, 20'000))
        << terminal.screen();
    ASSERT_TRUE(eventually([&] { return shows_at(0.25, 0.25, TOP_LEFT.shown); }, 10'000));
    ASSERT_TRUE(ask_window_to_close(server_.display(), window_));
    // The shell's echo of the status, whole on its line.
    ASSERT_TRUE(eventually([&] { return terminal.screen().find("END:0\n") != std::string::npos; }, 20'000))
        << terminal.screen();
    EXPECT_TRUE(eventually([&] { return !read_file(folder_ + "/after").empty(); }, 5'000));
    EXPECT_EQ(read_file(folder_ + "/after"), read_file(folder_ + "/before"));
    EXPECT_EQ(find_window(server_.display()), "");
}

// Which display each command line opens, started from a terminal where a
// window can open: the window, the terminal's alternate screen, or
// neither; the terminal's keys then run the demonstration to its end.
struct DisplayRow {
    const char* name;
    const char* environment;  // set for the program
    const char* arguments;
    const char* opened;       // "window", "terminal" or "none"
};
void PrintTo(const DisplayRow& row, std::ostream* out) { *out << row.environment << " ecc16 " << row.arguments; }

const DisplayRow DISPLAY_ROWS[] = {
    {"NoOption", "", "", "window"},
    {"Window", "", "--window", "window"},
    {"Pictures", "", "--pictures .", "window"},
    {"Terminal", "", "--terminal", "terminal"},
    {"TerminalDespiteNoColor", "NO_COLOR=1", "--terminal", "terminal"},  // the command line wins
    {"NoDisplay", "", "--no-display", "none"},
    {"NoWindowSystem", "DISPLAY=", "", "terminal"},
    {"NoWindowSystemNoColor", "DISPLAY= NO_COLOR=1", "", "none"},
    {"NoWindowSystemDumbTerminal", "DISPLAY= TERM=dumb", "", "none"},
};

class DisplayChosen : public WindowTest, public ::testing::WithParamInterface<DisplayRow> {};

TEST_P(DisplayChosen, OpensTheDisplayOfTheCommandLine) {
    const DisplayRow& row = GetParam();
    TmuxWithDisplay terminal(server_.display(), folder_);
    ASSERT_TRUE(terminal.started());
    const std::string command = std::string(row.environment) + " " ECC16_PROGRAM " " + row.arguments;
    terminal.type("'env " + command + "; echo END:$?' Enter");
    ASSERT_TRUE(eventually([&] { return terminal.screen().find("Saisir") != std::string::npos; }, 30'000))
        << terminal.screen();
    terminal.type("Ab Enter k");
    std::string opened = "none";
    eventually([&] {
        if (!find_window(server_.display()).empty()) opened = "window";
        else if (terminal.alternate_screen()) opened = "terminal";
        return opened != "none";
    }, 3'000);
    EXPECT_EQ(opened, row.opened);
    terminal.type("x y z");
    EXPECT_TRUE(eventually([&] { return terminal.screen().find("END:0\n") != std::string::npos; }, 30'000))
        << terminal.screen();
    EXPECT_EQ(find_window(server_.display()), "");
}

INSTANTIATE_TEST_SUITE_P(CommandLines, DisplayChosen, ::testing::ValuesIn(DISPLAY_ROWS),
                         [](const ::testing::TestParamInfo<DisplayRow>& info) { return std::string(info.param.name); });

// Where no window can open, or none is wanted, the run goes on without one,
// quietly: its output is that of a run with no display at all.
TEST_F(WindowTest, NoWindowWhereNoneCanOpenOrNoneIsWanted) {
    int unused = 4000;
    struct stat socket_info;
    while (stat(("/tmp/.X11-unix/X" + std::to_string(unused)).c_str(), &socket_info) == 0) ++unused;
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY=:" + std::to_string(unused)},                // no server there
        {"DISPLAY="},                                          // empty
        {"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=dummy"},  // SDL told to show nothing
        {"WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR"},     // no folder for the socket
    };
    const std::string input = std::string(TEXT_DEMO_INPUT) + "abc";
    ProgramOptions plain_options;
    plain_options.working_directory = folder_;
    ProgramRun plain = run_program(input, plain_options);
    ASSERT_EQ(plain.exit_status, 0);
    for (const auto& environment : environments) {
        ProgramOptions options = plain_options;
        options.environment = environment;
        ProgramRun run = run_program(input, options);
        EXPECT_EQ(run.exit_status, 0) << environment[0];
        EXPECT_EQ(run.error_output, "") << environment[0];
        EXPECT_EQ(run.output, plain.output) << environment[0];
        EXPECT_EQ(find_window(server_.display()), "") << environment[0];
    }
}

}  // namespace
