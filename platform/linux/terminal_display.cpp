// Mode 13h drawn in the terminal that standard output is, for a run where
// no window can open (a machine reached over SSH): the picture in 24-bit
// colour or the terminal's 256 colours (dithered: terminal_colours.h), two
// pixels a cell, fitted to the terminal and re-fitted when it is resized,
// each frame sending only the cells that changed, in one write. TERM and
// COLORTERM, with the terminal's terminfo entry, tell which colours it
// takes, and whether it takes any; where they say no more than 256
// colours, the terminal is asked (terminal_query.h).
//
// The terminal's alternate screen is used while the display is open, with
// the cursor hidden, line wrap off and the kernel's output processing off;
// all of it is undone when the display is deleted and on every other way
// out (terminal_restore), and taken up again after a suspension. Keys are
// not read here: they come through the input reader as in text mode.
// Pacing is the model's, as for any display; a terminal slower than the
// frames holds the run back at each write, as a slow card would.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/displays.h"
#include "platform/linux/input.h"
#include "platform/linux/standard_streams.h"
#include "platform/linux/terminal.h"
#include "platform/linux/terminal_colours.h"
#include "platform/linux/terminal_picture.h"
#include "platform/linux/terminal_query.h"
#include "platform/pc/console.h"
#include "platform/pc/display.h"

static const char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// Black bars around the picture, as the monitor shows them.
static const char CLEAR_TO_BLACK[] = "\x1b[0;48;2;0;0;0m\x1b[2J";
static const char LEAVE_SCREEN[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

static volatile sig_atomic_t terminal_resized;
static volatile sig_atomic_t program_resumed;

static void note_resize(int) { terminal_resized = 1; }
static void note_resume(int) { program_resumed = 1; }
static bool resized_or_resumed() { return terminal_resized || program_resumed; }

static void catch_signal(int signal_number, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, previous);
}

static void terminal_size(unsigned* columns, unsigned* rows) {
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        *columns = size.ws_col;
        *rows = size.ws_row;
    } else {
        *columns = *rows = 0;  // not known: the fit takes a usual size
    }
}

namespace terminal_display {
namespace {


class TerminalDisplay final : public Display {
public:
    explicit TerminalDisplay(TerminalColours colours)
        : colours_(colours), pixels_(SCREEN_WIDTH * SCREEN_HEIGHT), dac_rgb_(DAC_ENTRIES * 3) {
        console_flush();
        terminal_resized = 0;
        program_resumed = 0;
        catch_signal(SIGWINCH, note_resize, &previous_resize_action_);
        catch_signal(SIGCONT, note_resume, &previous_resume_action_);
        terminal_set_restore_sequence(LEAVE_SCREEN);
        take_output_as_is();
        bytes_ = ENTER_SCREEN;
        fit_to_terminal();
        send();
    }

    ~TerminalDisplay() override {
        standard_output_write(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
        give_back_output_processing();
        terminal_set_restore_sequence(nullptr);
        sigaction(SIGWINCH, &previous_resize_action_, nullptr);
        sigaction(SIGCONT, &previous_resume_action_, nullptr);
    }

    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        take_up_changes();
        const bool same_frame = has_frame_ &&
                                memcmp(pixels, pixels_.data(), pixels_.size()) == 0 &&
                                memcmp(dac_rgb, dac_rgb_.data(), dac_rgb_.size()) == 0;
        if (same_frame && !redraw_needed_) return;
        memcpy(pixels_.data(), pixels, pixels_.size());
        memcpy(dac_rgb_.data(), dac_rgb, dac_rgb_.size());
        has_frame_ = true;
        draw();
    }

    // Keys come through the input reader; what is left is a resize or a
    // resumption, shown at once even while the program waits for a key:
    // the wait sleeps on the input until one of them comes.
    void handle_events(int timeout_ms, DisplayEvents&) override {
        take_up_changes();
        if (redraw_needed_ && has_frame_) draw();
        if (timeout_ms != 0) input_sleep(timeout_ms, resized_or_resumed);
    }

private:
    // The kernel's output processing is off while the picture is drawn: LF
    // already goes out as it is, so it would only cost a pass over every
    // byte of every frame (half the kernel's time for the writes).
    void take_output_as_is() {
        termios modes;
        if (tcgetattr(STDOUT_FILENO, &modes) != 0 || !(modes.c_oflag & OPOST)) return;
        output_processing_taken_ = true;
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
    }

    void give_back_output_processing() {
        termios modes;
        if (!output_processing_taken_ || tcgetattr(STDOUT_FILENO, &modes) != 0) return;
        modes.c_oflag |= OPOST;
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
    }

    void fit_to_terminal() {
        unsigned columns, rows;
        terminal_size(&columns, &rows);
        const PictureFit fit = fit_picture_to_terminal(columns, rows);
        if (!scaler_ || scaler_->target_width() != fit.columns || scaler_->target_height() != 2 * fit.rows) {
            scaler_.reset(new TerminalPictureScaler(fit.columns, 2 * fit.rows));
            target_.resize(fit.columns * 2 * fit.rows);
            cells_.resize(fit.columns * fit.rows);
        }
        // Of a terminal whose size is not known, the fit's own width.
        painter_.reset(fit, columns != 0 ? columns : 2 * fit.left_column + fit.columns, colours_);
        fit_ = fit;
        bytes_ += CLEAR_TO_BLACK;
        redraw_needed_ = true;
    }

    void take_up_changes() {
        if (program_resumed) {
            program_resumed = 0;
            take_output_as_is();  // the modes were set again on resumption
            bytes_ += ENTER_SCREEN;
            terminal_resized = 1;
        }
        if (terminal_resized) {
            terminal_resized = 0;
            fit_to_terminal();
        }
    }

    void draw() {
        scaler_->scale(pixels_.data(), dac_rgb_.data(), target_.data());
        if (colours_ == TerminalColours::PALETTE_256) {
            palette_indexes_.resize(target_.size());
            dither_.choose(target_.data(), fit_.columns, 2 * fit_.rows, palette_indexes_.data());
            for (size_t k = 0; k < target_.size(); ++k) target_[k] = palette_256_colour(palette_indexes_[k]);
        }
        pair_pixels_into_cells(target_.data(), fit_.columns, fit_.rows, cells_.data());
        painter_.paint(cells_.data(), bytes_);
        redraw_needed_ = false;
        send();
    }

    void send() {
        standard_output_write(bytes_.data(), bytes_.size());
        bytes_.clear();
    }

    const TerminalColours colours_;
    PaletteDither dither_;  // for PALETTE_256
    std::vector<uint8_t> palette_indexes_;
    std::vector<uint8_t> pixels_, dac_rgb_;  // the frame last presented
    bool has_frame_ = false;
    bool output_processing_taken_ = false;
    bool redraw_needed_ = true;
    PictureFit fit_{};
    std::unique_ptr<TerminalPictureScaler> scaler_;
    std::vector<Rgb> target_;
    std::vector<Cell> cells_;
    CellPainter painter_;
    std::string bytes_;  // what the next write sends
    struct sigaction previous_resize_action_, previous_resume_action_;
};

}  // namespace
}  // namespace terminal_display

bool terminal_can_draw() {
    return console_is_terminal() &&
           terminal_display::terminal_colours_of_output() != terminal_display::TerminalColours::NONE;
}

// Where nothing else says, the terminal is asked once whether it takes
// 24-bit colour; not the Linux console, which would print the query.
static terminal_display::TerminalColours colours_to_draw_with() {
    using terminal_display::TerminalColours;
    static int asked = -1;  // -1 not yet, then whether it said yes
    const TerminalColours colours = terminal_display::terminal_colours_of_output();
    if (colours != TerminalColours::PALETTE_256) return colours;
    const char* term = getenv("TERM");
    if (asked < 0) asked = strncmp(term, "linux", 5) != 0 && terminal_says_it_takes_24_bit_colour();
    return asked == 1 ? TerminalColours::TRUE_COLOUR : colours;
}

Display* open_terminal_display() {
    if (!console_is_terminal()) return nullptr;
    const terminal_display::TerminalColours colours = colours_to_draw_with();
    if (colours == terminal_display::TerminalColours::NONE) return nullptr;
    return new terminal_display::TerminalDisplay(colours);
}
