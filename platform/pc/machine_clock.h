// The modelled PC's virtual clock: modelled time, the costs that advance
// it, the frames it finishes and the pacing of real time to it. Built on
// wall_clock.h alone, so that every hosted platform shares it.
#pragma once
#include <stdint.h>

#include "platform/pc/machine_timing.h"

// Modelled time since the start of the run.
inline ModelTime machine_time();

// Moves the virtual clock on by a cost of machine_timing.h. Each time the
// beam reaches line 400 a frame is finished and the frame watcher told.
inline void machine_clock_advance(ModelTime units);

// Moves the virtual clock on as machine_clock_advance does where that
// finishes no frame; else leaves it and returns false.
inline bool machine_clock_advance_within_frame(ModelTime units);

// Who is told of each finished frame (nullptr: nobody, nothing paced).
// With `paced`, real time first catches up with the virtual clock, never
// more than once a frame; after a stall of over 100 ms the two are paced
// afresh from there.
typedef void (*FrameWatcher)();
void machine_clock_watch_frames(FrameWatcher watcher, bool paced);

// After a wait outside the modelled machine (a key wait), real time and the
// virtual clock are paced from the present moment again.
void machine_clock_restart_pacing();

// The clock itself, for the two functions above alone: inline, as every
// port access of the VGA calls both, millions of times in a run.
namespace machine_clock_detail {
extern ModelTime now;
extern ModelTime next_frame_finished;
// The beam has reached line 400 once or more since the last frame.
void finish_frame();
}  // namespace machine_clock_detail

inline ModelTime machine_time() { return machine_clock_detail::now; }

inline bool machine_clock_advance_within_frame(ModelTime units) {
    if (machine_clock_detail::now + units >= machine_clock_detail::next_frame_finished) return false;
    machine_clock_detail::now += units;
    return true;
}

inline void machine_clock_advance(ModelTime units) {
    machine_clock_detail::now += units;
    if (machine_clock_detail::now >= machine_clock_detail::next_frame_finished) machine_clock_detail::finish_frame();
}
