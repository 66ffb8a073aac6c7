// The whole program, paced in its window, with a report on standard error
// of how real time kept to modelled time in each effect of the picture
// demonstration, and of the CPU time the run took. Run by
// window_pacing.sh on an Xvfb; not part of the tests.
//
// This build alone is linked with the effects and the window wrapped
// (ld --wrap): each effect notes the virtual clock when it starts and
// ends, and every frame handed to the window notes the wall clock and the
// virtual clock. Real time is synchronised with the virtual clock at each
// frame, so an effect's pacing is judged between its first and last
// frames: the wall time between them beside the modelled time between
// them. The normal program reads nothing of this.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/linux/terminal.h"
#include "platform/linux/displays.h"
#include "platform/pc/display.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/process.h"
#include "platform/pc/wall_clock.h"

namespace {

struct Frame {
    uint64_t wall_ns;
    ModelTime model;
};

struct Effect {
    const char* name;
    ModelTime start, end;
};

constexpr int MAX_FRAMES = 4096;
constexpr int MAX_EFFECTS = 8;
Frame frames[MAX_FRAMES];
int frame_count;
Effect effects[MAX_EFFECTS];
int effect_count;
uint64_t run_start_wall_ns;
bool window_opened;

// The window as it is, with each frame noted first.
class TimedDisplay final : public Display {
public:
    explicit TimedDisplay(Display* window) : window_(window) {}
    ~TimedDisplay() override { delete window_; }
    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override {
        if (frame_count < MAX_FRAMES) frames[frame_count++] = {wall_clock_ns(), machine_time()};
        window_->present(pixels, dac_rgb);
    }
    void handle_events(int timeout_ms, DisplayEvents& happened) override {
        window_->handle_events(timeout_ms, happened);
    }

private:
    Display* window_;
};

void begin_effect(const char* name) {
    if (effect_count < MAX_EFFECTS) effects[effect_count] = {name, machine_time(), 0};
}

void end_effect() {
    if (effect_count < MAX_EFFECTS) effects[effect_count++].end = machine_time();
}

double ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }
double model_ms(ModelTime time) { return model_time_to_seconds(time) * 1e3; }

void report() {
    uint64_t run_wall_ns = wall_clock_ns() - run_start_wall_ns;
    if (!window_opened) fprintf(stderr, "no window was opened: the run was not paced\n");
    fprintf(stderr, "%-18s %12s %8s %14s %14s %10s\n", "effect", "modelled ms", "frames", "frames wall ms",
            "frames model", "deviation");
    for (int e = 0; e < effect_count; ++e) {
        const Effect& effect = effects[e];
        int first = -1, last = -1;
        for (int f = 0; f < frame_count; ++f)
            if (frames[f].model > effect.start && frames[f].model < effect.end) {
                if (first < 0) first = f;
                last = f;
            }
        double modelled = model_ms(effect.end - effect.start);
        if (first < 0 || last == first) {
            fprintf(stderr, "%-18s %12.1f %8d\n", effect.name, modelled, first < 0 ? 0 : 1);
            continue;
        }
        double wall = ms(frames[last].wall_ns - frames[first].wall_ns);
        double model = model_ms(frames[last].model - frames[first].model);
        fprintf(stderr, "%-18s %12.1f %8d %14.1f %14.1f %9.2f%%\n", effect.name, modelled, last - first + 1, wall,
                model, (wall / model - 1) * 100);
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    double wall_s = static_cast<double>(run_wall_ns) / 1e9;
    fprintf(stderr, "whole run: wall %.2f s, CPU %.3f s (%.1f%% of wall), %d frames, max RSS %ld KB\n", wall_s,
            cpu_s, cpu_s / wall_s * 100, frame_count, usage.ru_maxrss);
}

}  // namespace

// The wrapped symbols, by their mangled names: open_window_display(bool),
// FADE(uint16_t), ECOULEIN(uint8_t*), ECOULEOUT(uint8_t*).
extern "C" {
Display* __real__Z19open_window_displayb(bool full_screen);
void __real__Z4FADEt(uint16_t wait_count);
void __real__Z8ECOULEINPh(uint8_t* line_buffer);
void __real__Z9ECOULEOUTPh(uint8_t* line_buffer);

Display* __wrap__Z19open_window_displayb(bool full_screen) {
    Display* window = __real__Z19open_window_displayb(full_screen);
    if (window == nullptr) return nullptr;
    window_opened = true;
    return new TimedDisplay(window);
}

void __wrap__Z4FADEt(uint16_t wait_count) {
    begin_effect(wait_count == 3 ? "fade to white" : wait_count == 0 ? "fade in damaged" : "fade to black");
    __real__Z4FADEt(wait_count);
    end_effect();
}

void __wrap__Z8ECOULEINPh(uint8_t* line_buffer) {
    begin_effect("flow in");
    __real__Z8ECOULEINPh(line_buffer);
    end_effect();
}

void __wrap__Z9ECOULEOUTPh(uint8_t* line_buffer) {
    begin_effect("flow out");
    __real__Z9ECOULEOUTPh(line_buffer);
    end_effect();
}
}

int main() {
    run_start_wall_ns = wall_clock_ns();
    atexit(report);
    displays_choose(DisplayChoice::AUTOMATIC, false);
    terminal_take_over();
    process_set_early_end_report(picture_load_messages, &picture_load_messages_length);
    START();
}
