// The modelled machine's time: a 386DX-33 with an ISA VGA card in mode 13h.
// Every figure that sets how long the program's effects last is here.
//
// Time is counted in whole units of 1/132,924,000,000 s, the least common
// multiple of the periods involved, so the dot clock, the processor clock
// and a port access are whole numbers of units and the clock never drifts.
//
// The beam of mode 13h (320x200 double-scanned to 640x400):
//   25.175 MHz dot clock; 800 dots a line, the first 640 displayed
//   (31.778 us a line, 31.469 kHz); 449 lines a frame, the first 400
//   displayed (14.268 ms a frame, 70.086 Hz). Input status 1 (3DAh) bit 0
//   is 1 for the last 160 dots of every line and for all of lines 400-448.
// Costs: a port write or read 0.75 us (an 8-bit ISA I/O cycle with its
// wait states); a count of the busy pause one LOOP, 13 clocks at 33 MHz;
// video memory writes are free. Nothing else takes modelled time.
#pragma once
#include <stdint.h>

typedef uint64_t ModelTime;  // in MODEL_UNITS_PER_SECOND

constexpr uint64_t MODEL_UNITS_PER_SECOND = 132'924'000'000;
constexpr uint64_t DOT_CLOCK_HZ = 25'175'000;
constexpr uint64_t PROCESSOR_CLOCK_HZ = 33'000'000;

constexpr ModelTime UNITS_PER_DOT = MODEL_UNITS_PER_SECOND / DOT_CLOCK_HZ;
constexpr ModelTime UNITS_PER_PROCESSOR_CLOCK = MODEL_UNITS_PER_SECOND / PROCESSOR_CLOCK_HZ;
static_assert(UNITS_PER_DOT * DOT_CLOCK_HZ == MODEL_UNITS_PER_SECOND, "whole units a dot");
static_assert(UNITS_PER_PROCESSOR_CLOCK * PROCESSOR_CLOCK_HZ == MODEL_UNITS_PER_SECOND,
              "whole units a processor clock");

constexpr uint32_t DOTS_PER_LINE = 800;
constexpr uint32_t DISPLAYED_DOTS_PER_LINE = 640;
constexpr uint32_t LINES_PER_FRAME = 449;
constexpr uint32_t DISPLAYED_LINES_PER_FRAME = 400;
constexpr uint64_t DOTS_PER_FRAME = uint64_t{DOTS_PER_LINE} * LINES_PER_FRAME;
constexpr ModelTime UNITS_PER_LINE = UNITS_PER_DOT * DOTS_PER_LINE;
constexpr ModelTime UNITS_PER_FRAME = UNITS_PER_DOT * DOTS_PER_FRAME;
// A frame is finished when the beam reaches the first line below the picture.
constexpr ModelTime FRAME_FINISHED_UNITS_INTO_FRAME =
    UNITS_PER_LINE * DISPLAYED_LINES_PER_FRAME;

// 0.75 us for each port write, and as much for each read.
constexpr ModelTime PORT_WRITE_UNITS = MODEL_UNITS_PER_SECOND * 3 / 4'000'000;
constexpr ModelTime PORT_READ_UNITS = PORT_WRITE_UNITS;
static_assert(PORT_WRITE_UNITS * 4'000'000 == MODEL_UNITS_PER_SECOND * 3, "whole units a port access");

// One count of the busy pause: a LOOP instruction of the 386, 13 clocks.
constexpr uint32_t LOOP_PROCESSOR_CLOCKS = 13;
constexpr ModelTime BUSY_PAUSE_COUNT_UNITS = UNITS_PER_PROCESSOR_CLOCK * LOOP_PROCESSOR_CLOCKS;

// Whether the display is blanked (no pixel being sent) at a dot of a frame,
// 0 to DOTS_PER_FRAME - 1.
constexpr bool beam_is_blanked(uint64_t dot_in_frame) {
    return dot_in_frame % DOTS_PER_LINE >= DISPLAYED_DOTS_PER_LINE ||
           dot_in_frame / DOTS_PER_LINE >= DISPLAYED_LINES_PER_FRAME;
}

constexpr bool beam_is_blanked_at(ModelTime time) {
    return beam_is_blanked(time / UNITS_PER_DOT % DOTS_PER_FRAME);
}

// The first moment after `time` at which beam_is_blanked_at gives the
// other answer: the end of the displayed part of the line, the end of the
// line's blanking, or after the last displayed line the end of the frame.
constexpr ModelTime beam_blanking_changes_after(ModelTime time) {
    const uint64_t dot = time / UNITS_PER_DOT;
    const uint64_t frame_end = dot - dot % DOTS_PER_FRAME + DOTS_PER_FRAME;
    const uint64_t line = dot % DOTS_PER_FRAME / DOTS_PER_LINE;
    const uint64_t line_end = dot - dot % DOTS_PER_LINE + DOTS_PER_LINE;
    const uint64_t displayed_end = line_end - (DOTS_PER_LINE - DISPLAYED_DOTS_PER_LINE);
    uint64_t change = frame_end;  // in the last line's blanking and below it
    if (line + 1 < DISPLAYED_LINES_PER_FRAME) change = dot < displayed_end ? displayed_end : line_end;
    else if (line + 1 == DISPLAYED_LINES_PER_FRAME && dot < displayed_end) change = displayed_end;
    return change * UNITS_PER_DOT;
}

// Modelled time in nanoseconds, rounded down, without overflow.
constexpr uint64_t UNITS_PER_MICROSECOND = MODEL_UNITS_PER_SECOND / 1'000'000;
constexpr uint64_t model_time_to_ns(ModelTime time) {
    return time / UNITS_PER_MICROSECOND * 1000 + time % UNITS_PER_MICROSECOND * 1000 / UNITS_PER_MICROSECOND;
}

constexpr double model_time_to_seconds(ModelTime time) {
    return static_cast<double>(time) / static_cast<double>(MODEL_UNITS_PER_SECOND);
}
