// The modelled time of each effect, read from the virtual clock, against
// the figures that follow from the machine's constants: 0.75 us a port
// access, 13 clocks at 33 MHz a pause count, and the mode-13h beam (one
// blanking rise a line inside the picture, 400 a frame of 14.268 ms).
#include <gtest/gtest.h>

#include <stdio.h>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/machine.h"
#include "platform/pc/machine_clock.h"

namespace {

// 400 rises in each frame: on average one every 449/400 lines. A wait that
// follows other work starts from a beam phase that is as good as random:
// the rises are 399 gaps of one line and one of 50 (from the blanking of
// line 399 to that of line 0), so it lasts 3.23 lines on average.
constexpr double LINE_SECONDS = model_time_to_seconds(UNITS_PER_LINE);
constexpr double SECONDS_PER_BLANKING_WAIT =
    model_time_to_seconds(UNITS_PER_FRAME) / DISPLAYED_LINES_PER_FRAME;
constexpr double FIRST_WAIT_SECONDS = (399 * 0.5 + 50 * 25.0) / LINES_PER_FRAME * LINE_SECONDS;
constexpr double SETPAL_SECONDS = 1024 * model_time_to_seconds(PORT_WRITE_UNITS);
constexpr double PAUSE_SECONDS = 4000 * model_time_to_seconds(BUSY_PAUSE_COUNT_UNITS);

// `waits` blanking waits right after other work.
constexpr double waits_seconds(unsigned waits) {
    return waits == 0 ? 0 : FIRST_WAIT_SECONDS + (waits - 1) * SECONDS_PER_BLANKING_WAIT;
}

template <typename Effect>
double modelled_seconds(const char* name, Effect effect) {
    ModelTime start = machine_time();
    effect();
    double seconds = model_time_to_seconds(machine_time() - start);
    printf("%-24s %.4f s modelled\n", name, seconds);
    return seconds;
}

TEST(ModelledTime, ConstantsGiveTheMachinesFigures) {
    EXPECT_EQ(model_time_to_ns(PORT_WRITE_UNITS), 750u);
    EXPECT_EQ(model_time_to_ns(UNITS_PER_LINE), 31'777u);          // 31.778 us
    EXPECT_EQ(model_time_to_ns(UNITS_PER_FRAME), 14'268'123u);     // 70.086 Hz
    EXPECT_EQ(model_time_to_ns(4000 * BUSY_PAUSE_COUNT_UNITS), 1'575'757u);
    EXPECT_NEAR(1 / SECONDS_PER_BLANKING_WAIT, 28'034.5, 0.1);
}

TEST(ModelledTime, FadeWithoutWaitsIsItsPortWritesExactly) {
    FILLBUFFER(PALDEST, PALETTE_BYTES, 0);
    ModelTime start = machine_time();
    FADE(0);
    EXPECT_EQ(machine_time() - start, 256u * 1024u * PORT_WRITE_UNITS);  // 0.197 s
}

TEST(ModelledTime, BusyPauseOfAFlowPass) {
    ModelTime start = machine_time();
    busy_pause(4000);
    EXPECT_EQ(machine_time() - start, 4000u * 13u * UNITS_PER_PROCESSOR_CLOCK);
}

TEST(ModelledTime, WaitsFromTheTopOfAFrameFollowTheBeamExactly) {
    // To the blanking of line 0 of a frame.
    for (;;) {
        WAITCRT();
        if ((machine_time() - PORT_READ_UNITS) / UNITS_PER_DOT % DOTS_PER_FRAME / DOTS_PER_LINE == 0) break;
    }
    ModelTime start = machine_time();
    for (unsigned k = 0; k < 60'900; ++k) WAITCRT();
    // 60,900 = 152 frames of 400 rises, and 100 rises more.
    ModelTime beam_travel = 152 * UNITS_PER_FRAME + 100 * UNITS_PER_LINE;
    ModelTime lasted = machine_time() - start;
    EXPECT_GE(lasted + PORT_READ_UNITS, beam_travel);
    EXPECT_LE(lasted, beam_travel + PORT_READ_UNITS);
    EXPECT_NEAR(model_time_to_seconds(lasted), 2.17, 0.005);
}

// The fades and flows mix waits with port writes and pauses, which move the
// beam's phase; their time is the sum of the parts within 2 %.
TEST(ModelledTime, FadesAndFlowsTakeTheSumOfTheirParts) {
    CONVMEM = 0x18000;
    FILLBUFFER(PALDEST, PALETTE_BYTES, 0xFF);
    double fade_3 = modelled_seconds("FADE 3", [] { FADE(3); });
    FILLBUFFER(PALDEST, PALETTE_BYTES, 0x00);
    double fade_48 = modelled_seconds("FADE 48", [] { FADE(48); });
    uint8_t line_buffer[320];
    double flow_in = modelled_seconds("ECOULEIN", [&] { ECOULEIN(line_buffer); });
    double flow_out = modelled_seconds("ECOULEOUT", [&] { ECOULEOUT(line_buffer); });

    EXPECT_NEAR(fade_3, 256 * (SETPAL_SECONDS + waits_seconds(3)), 0.02 * fade_3);
    EXPECT_NEAR(fade_48, 256 * (SETPAL_SECONDS + waits_seconds(48)), 0.02 * fade_48);
    // Each of the 200 passes: the pause, then 3 (L + 2) or 3 (201 - L) waits.
    double flow = 200 * (PAUSE_SECONDS + FIRST_WAIT_SECONDS) +
                  (60'900 - 200) * SECONDS_PER_BLANKING_WAIT;
    EXPECT_NEAR(flow_in, flow, 0.02 * flow);
    EXPECT_NEAR(flow_out, flow, 0.02 * flow);
    EXPECT_NEAR(fade_48, 0.64, 0.015);
    EXPECT_NEAR(flow_in, 2.5, 0.025);
}

}  // namespace
