// The virtual clock of the modelled PC. It advances only by the costs of
// machine_timing.h: port accesses (counted by the VGA model) and the busy
// pause of platform/machine.h, which is here. Headless (no frame watcher)
// nothing is paced at all.
#include "platform/pc/machine_clock.h"

#include "platform/machine.h"
#include "platform/pc/wall_clock.h"

constexpr uint64_t CATCH_UP_LIMIT_NS = 100'000'000;

namespace machine_clock_detail {
ModelTime now;
ModelTime next_frame_finished = FRAME_FINISHED_UNITS_INTO_FRAME;
}  // namespace machine_clock_detail
using machine_clock_detail::next_frame_finished;
using machine_clock_detail::now;
static FrameWatcher frame_watcher;
static bool frames_paced;
static uint64_t pacing_start_wall_ns;
static ModelTime pacing_start_time;

void machine_clock_watch_frames(FrameWatcher watcher, bool paced) {
    frame_watcher = watcher;
    frames_paced = paced;
}

void machine_clock_restart_pacing() {
    pacing_start_wall_ns = wall_clock_ns();
    pacing_start_time = now;
}

static void let_real_time_catch_up() {
    uint64_t due_ns = pacing_start_wall_ns + model_time_to_ns(now - pacing_start_time);
    uint64_t wall = wall_clock_ns();
    if (wall > due_ns + CATCH_UP_LIMIT_NS) machine_clock_restart_pacing();
    else if (wall < due_ns) wall_clock_sleep_until(due_ns);
}

void machine_clock_detail::finish_frame() {
    while (next_frame_finished <= now) next_frame_finished += UNITS_PER_FRAME;
    if (frame_watcher == nullptr) return;
    if (frames_paced) let_real_time_catch_up();
    frame_watcher();
}

void busy_pause(uint16_t loop_iterations) { machine_clock_advance(BUSY_PAUSE_COUNT_UNITS * loop_iterations); }
