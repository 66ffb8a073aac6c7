// DEMOGFX: the picture demonstration in mode 13h. The first picture is
// shown, faded to white, encoded, damaged by the noise channel, faded back
// in damaged, corrected and shown corrected, then faded to black; the
// second picture flows onto the screen and off it; text mode ends it. It
// decides the order, the buffers, the counts and the fade speeds, and tests
// nothing: a picture that does not load leaves zeros and the run goes on.
#include "main/main.h"
#include "IO/io.h"
#include "VGA/vga.h"
#include "platform/machine.h"

const char FILEHUB[] = "hubble.pcx";
const char FILESPLASH[] = "splash.pcx";

enum : uint16_t { FADE_TO_WHITE_WAITS = 3, FADE_FROM_WHITE_WAITS = 0, FADE_TO_BLACK_WAITS = 48 };

static uint8_t* work_area(uint32_t offset) { return linear_memory(CONVMEM + offset); }

static Codeword* code_block(uint32_t offset) {
    return reinterpret_cast<Codeword*>(work_area(offset));
}

void DEMOGFX() {
    uint8_t* picture = work_area(PICTURE_BUFFER_OFFSET);
    uint8_t* second_half = picture + PICTURE_HALF_BYTES;
    Codeword* block_a = code_block(CODE_BLOCK_A_OFFSET);
    Codeword* block_b = code_block(CODE_BLOCK_B_OFFSET);

    SETMODE(VIDEO_MODE_GRAPHICS_13H);
    LOADPCX(FILEHUB);
    MEMCPY(CONVMEM + PICTURE_BUFFER_OFFSET, VIDEO_MEMORY_LINEAR, PICTURE_BYTES);
    SETPAL(PALPCX);
    WAITFORKEY();

    FILLBUFFER(PALDEST, PALETTE_BYTES, 0xFF);
    FADE(FADE_TO_WHITE_WAITS);
    ENCODE(picture, block_a, PICTURE_HALF_BYTES);
    ENCODE(second_half, block_b, PICTURE_HALF_BYTES);
    ADDNOISERAF(block_a, PICTURE_HALF_BYTES, 0, PICTURE_NOISE_MIX_TERM, 0);
    ADDNOISERAF(block_b, PICTURE_HALF_BYTES, 0, PICTURE_NOISE_MIX_TERM, 0);
    EXTRACTFROMCODE(block_a, picture, PICTURE_HALF_BYTES);
    EXTRACTFROMCODE(block_b, second_half, PICTURE_HALF_BYTES);
    MEMCPY(CONVMEM + PICTURE_BUFFER_OFFSET, VIDEO_MEMORY_LINEAR, PICTURE_BYTES);
    for (uint16_t place = 0; place < PALETTE_BYTES; ++place) PALDEST[place] = PALPCX[place];
    FADE(FADE_FROM_WHITE_WAITS);
    WAITFORKEY();

    CLEARBUFFER(picture, PICTURE_BYTES);
    DECODE(block_a, picture, PICTURE_HALF_BYTES);
    DECODE(block_b, second_half, PICTURE_HALF_BYTES);
    MEMCPY(CONVMEM + PICTURE_BUFFER_OFFSET, VIDEO_MEMORY_LINEAR, PICTURE_BYTES);
    WAITFORKEY();

    FILLBUFFER(PALDEST, PALETTE_BYTES, 0x00);
    FADE(FADE_TO_BLACK_WAITS);
    LOADPCX(FILESPLASH);
    SETPAL(PALPCX);
    // The flows' 320-byte line buffer is PALWORK, which nothing reads from
    // here on: the last fade is over and SETPAL has given the DAC its
    // palette. The program keeps no other buffer for it (what the flows
    // leave there is picture row 0).
    ECOULEIN(PALWORK);
    ECOULEOUT(PALWORK);
    SETMODE(VIDEO_MODE_TEXT_03H);
}
