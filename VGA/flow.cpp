// ECOULEIN and ECOULEOUT: the picture buffer flows onto the screen from the
// bottom row up, each row running down from the top to its place, and then
// off it, each row running down from its place to the bottom. Paced by the
// display (three blanking waits before each painted row and after each
// pass) and by a fixed busy pause before each pass. The picture buffer is
// only read; the screen is only written.
#include "VGA/vga.h"
#include "platform/machine.h"
#include "platform/work_area.h"

enum : uint16_t { PASS_PAUSE_COUNTS = 4000, WAITS_PER_ROW = 3 };

static void wait_blankings(uint16_t count) {
    for (uint16_t k = 0; k < count; ++k) WAITCRT();
}

static void copy_row(const uint8_t* from, uint8_t* to) {
    for (uint16_t x = 0; x < SCREEN_ROW_BYTES; ++x) to[x] = from[x];
}

static const uint8_t* picture_row(uint16_t row) {
    return linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET) + uint32_t{SCREEN_ROW_BYTES} * row;
}

static uint8_t* screen_row(uint16_t row) {
    return linear_memory(VIDEO_MEMORY_LINEAR) + uint32_t{SCREEN_ROW_BYTES} * row;
}

// Paints screen rows first to last (inclusive) with picture row `row`.
static void flow_pass(uint8_t* line_buffer, uint16_t row, uint16_t first, uint16_t last) {
    busy_pause(PASS_PAUSE_COUNTS);
    copy_row(picture_row(row), line_buffer);
    for (uint16_t y = first; y <= last; ++y) {
        wait_blankings(WAITS_PER_ROW);
        copy_row(line_buffer, screen_row(y));
    }
    wait_blankings(WAITS_PER_ROW);
}

void ECOULEIN(uint8_t* line_buffer) {
    for (uint16_t row = SCREEN_ROWS; row-- > 0;) flow_pass(line_buffer, row, 0, row);
}

void ECOULEOUT(uint8_t* line_buffer) {
    for (uint16_t row = SCREEN_ROWS; row-- > 0;)
        flow_pass(line_buffer, row, row, SCREEN_ROWS - 1);
}
