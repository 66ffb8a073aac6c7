// The whole program, paced, with the picture drawn in the terminal, and a
// report on standard error of what the drawing cost: CPU time and bytes
// written for each presented frame, the bytes of the flow onto the screen
// beside a whole redraw of each of its frames, and the CPU time of the run
// over its wall time (less what the bench spends on the redraw figures).
// Run by terminal_drawing.sh in tmux; not a test.
//
// This build alone is linked with the displays, ECOULEIN and write()
// wrapped (ld --wrap): no window opens, the terminal display is timed
// frame by frame, and the bytes it writes are counted.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/linux/terminal.h"
#include "platform/linux/terminal_picture.h"
#include "platform/linux/displays.h"
#include "platform/pc/display.h"
#include "platform/pc/process.h"

namespace {

using namespace terminal_display;

uint64_t clock_ns(clockid_t clock) {
    timespec moment;
    clock_gettime(clock, &moment);
    return static_cast<uint64_t>(moment.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(moment.tv_nsec);
}

double cpu_seconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Frame {
    uint64_t cpu_ns;
    size_t bytes;
    size_t whole_redraw_bytes;  // in the flow onto the screen only, else 0
};

std::vector<Frame> frames;
bool presenting;       // bytes written now belong to a frame
size_t frame_bytes;
bool flowing_in;
uint64_t run_start_wall_ns;
double picture_start_cpu_s, picture_end_cpu_s;
uint64_t estimate_cpu_ns;  // spent on the whole-redraw estimate, not the drawing's
uint64_t picture_start_wall_ns, picture_end_wall_ns;

// What a whole redraw of a frame would send, at the terminal's size.
size_t whole_redraw_bytes(const uint8_t* pixels, const uint8_t* dac_rgb) {
    winsize size{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    PictureFit fit = fit_picture_to_terminal(size.ws_col, size.ws_row);
    TerminalPictureScaler scaler(fit.columns, 2 * fit.rows);
    std::vector<Rgb> target(fit.columns * 2 * fit.rows);
    std::vector<Cell> cells(fit.columns * fit.rows);
    scaler.scale(pixels, dac_rgb, target.data());
    pair_pixels_into_cells(target.data(), fit.columns, fit.rows, cells.data());
    CellPainter painter;
    painter.reset(fit, size.ws_col);
    std::string bytes;
    painter.paint(cells.data(), bytes);
    return bytes.size();
}

class TimedDisplay final : public Display {
public:
    explicit TimedDisplay(Display* terminal) : terminal_(terminal) {
        picture_start_cpu_s = cpu_seconds();
        picture_start_wall_ns = clock_ns(CLOCK_MONOTONIC);
    }
    ~TimedDisplay() override {
        delete terminal_;
        picture_end_cpu_s = cpu_seconds();
        picture_end_wall_ns = clock_ns(CLOCK_MONOTONIC);
    }
    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        frame_bytes = 0;
        presenting = true;
        uint64_t start = clock_ns(CLOCK_THREAD_CPUTIME_ID);
        terminal_->present(pixels, dac_rgb);
        uint64_t cpu = clock_ns(CLOCK_THREAD_CPUTIME_ID) - start;
        presenting = false;
        size_t whole = 0;
        if (flowing_in) {
            uint64_t estimate_start = clock_ns(CLOCK_THREAD_CPUTIME_ID);
            whole = whole_redraw_bytes(pixels, dac_rgb);
            estimate_cpu_ns += clock_ns(CLOCK_THREAD_CPUTIME_ID) - estimate_start;
        }
        frames.push_back({cpu, frame_bytes, whole});
    }
    void handle_events(int timeout_ms, DisplayEvents& happened) override {
        terminal_->handle_events(timeout_ms, happened);
    }

private:
    Display* terminal_;
};

void report() {
    const double run_wall_s = static_cast<double>(clock_ns(CLOCK_MONOTONIC) - run_start_wall_ns) / 1e9;
    const double estimate_cpu_s = static_cast<double>(estimate_cpu_ns) / 1e9;
    const double run_cpu_s = cpu_seconds() - estimate_cpu_s;
    size_t drawn = 0, bytes = 0, largest = 0, flow_frames = 0, flow_bytes = 0, flow_whole = 0;
    uint64_t cpu_ns = 0, cpu_drawn_ns = 0, cpu_largest_ns = 0, flow_cpu_ns = 0;
    for (const Frame& frame : frames) {
        cpu_ns += frame.cpu_ns;
        cpu_largest_ns = std::max(cpu_largest_ns, frame.cpu_ns);
        if (frame.bytes > 0) {
            ++drawn;
            cpu_drawn_ns += frame.cpu_ns;
        }
        bytes += frame.bytes;
        largest = std::max(largest, frame.bytes);
        if (frame.whole_redraw_bytes > 0) {
            flow_cpu_ns += frame.cpu_ns;
            ++flow_frames;
            flow_bytes += frame.bytes;
            flow_whole += frame.whole_redraw_bytes;
        }
    }
    const double count = frames.empty() ? 1.0 : static_cast<double>(frames.size());
    fprintf(stderr, "presented frames: %zu, of which %zu sent bytes\n", frames.size(), drawn);
    fprintf(stderr, "CPU per presented frame: mean %.3f ms, largest %.3f ms; per frame that sent bytes %.3f ms\n",
            static_cast<double>(cpu_ns) / count / 1e6, static_cast<double>(cpu_largest_ns) / 1e6,
            drawn ? static_cast<double>(cpu_drawn_ns) / static_cast<double>(drawn) / 1e6 : 0.0);
    fprintf(stderr, "bytes per presented frame: mean %.0f, largest %zu; all frames %zu\n",
            static_cast<double>(bytes) / count, largest, bytes);
    if (flow_frames > 0)
        fprintf(stderr,
                "flow onto the screen: %zu frames, mean %.0f bytes a frame (a whole redraw %.0f), %.3f ms CPU a frame\n",
                flow_frames, static_cast<double>(flow_bytes) / static_cast<double>(flow_frames),
                static_cast<double>(flow_whole) / static_cast<double>(flow_frames),
                static_cast<double>(flow_cpu_ns) / static_cast<double>(flow_frames) / 1e6);
    const double picture_wall_s = static_cast<double>(picture_end_wall_ns - picture_start_wall_ns) / 1e9;
    if (picture_wall_s > 0)
        fprintf(stderr, "picture demonstration: wall %.2f s, CPU %.3f s (%.2f%% of wall)\n", picture_wall_s,
                picture_end_cpu_s - picture_start_cpu_s - estimate_cpu_s,
                (picture_end_cpu_s - picture_start_cpu_s - estimate_cpu_s) / picture_wall_s * 100);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "whole run: wall %.2f s, CPU %.3f s (%.2f%% of wall), max RSS %ld KB\n", run_wall_s,
            run_cpu_s, run_cpu_s / run_wall_s * 100, usage.ru_maxrss);
}

}  // namespace

// The wrapped symbols, by their mangled names: open_window_display(bool),
// open_terminal_display(), ECOULEIN(uint8_t*); and write().
extern "C" {
Display* __real__Z21open_terminal_displayv();
void __real__Z8ECOULEINPh(uint8_t* line_buffer);
ssize_t __real_write(int file, const void* bytes, size_t count);

Display* __wrap__Z19open_window_displayb(bool) { return nullptr; }

Display* __wrap__Z21open_terminal_displayv() {
    Display* terminal = __real__Z21open_terminal_displayv();
    return terminal == nullptr ? nullptr : new TimedDisplay(terminal);
}

void __wrap__Z8ECOULEINPh(uint8_t* line_buffer) {
    flowing_in = true;
    __real__Z8ECOULEINPh(line_buffer);
    flowing_in = false;
}

ssize_t __wrap_write(int file, const void* bytes, size_t count) {
    ssize_t written = __real_write(file, bytes, count);
    if (presenting && file == STDOUT_FILENO && written > 0) frame_bytes += static_cast<size_t>(written);
    return written;
}
}

int main() {
    run_start_wall_ns = clock_ns(CLOCK_MONOTONIC);
    atexit(report);
    displays_choose(DisplayChoice::AUTOMATIC, false);
    terminal_take_over();
    process_set_early_end_report(picture_load_messages, &picture_load_messages_length);
    START();
}
