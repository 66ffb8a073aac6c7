// The picture and its effects: video modes, blanking waits, block fills and
// copies, the three palettes with palette programming and fades, the PCX
// loader, and the two flow transitions. The hardware is reached through
// platform/ only: video memory by linear address, the DAC and the input
// status through ports, the video mode through the BIOS, files through DOS.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/bios.h"
#include "platform/mode13h.h"

enum : uint16_t {
    PALETTE_BYTES = DAC_ENTRIES * 3,  // 256 entries of red, green, blue, 8 bits each
    SCREEN_ROW_BYTES = SCREEN_WIDTH,
    SCREEN_ROWS = SCREEN_HEIGHT,
    PICTURE_BYTES = SCREEN_PIXELS,    // 200 rows of 320 colour indexes
    PICTURE_HALF_BYTES = SCREEN_PIXELS / 2,
};

// The palette of the picture loaded last, the copy of what the DAC was last
// given (the working palette of FADE), and the target of FADE.
extern uint8_t PALPCX[PALETTE_BYTES];
extern uint8_t PALWORK[PALETTE_BYTES];
extern uint8_t PALDEST[PALETTE_BYTES];

// Screen and memory blocks.
void SETMODE(uint8_t mode);
void WAITCRT();
void CLEARBUFFER(uint8_t* block, uint16_t count);
void FILLBUFFER(uint8_t* block, uint16_t count, uint8_t value);
void MEMCPY(uint32_t source_linear, uint32_t destination_linear, uint16_t count);
void CLEARSCREEN13();

// Palette programming and fades.
void SETPAL(const uint8_t* palette);
void FADE(uint16_t wait_count);
// One step of a fade: the value moved one unit towards the target.
uint8_t fade_step_toward(uint8_t value, uint8_t target);

// The PCX loader: the 64,000 pixels into the picture buffer, the palette of
// the last 768 bytes into PALPCX.
extern uint8_t BUFFERFICHIER;
void LOADPCX(const char* file_name);

// Why a load failed. A failure leaves zero in what was not read.
enum PictureLoadOutcome : uint8_t {
    PICTURE_LOADED,
    PICTURE_FILE_NOT_FOUND,
    PICTURE_PATH_NOT_FOUND,
    PICTURE_TOO_MANY_OPEN_FILES,
    PICTURE_ACCESS_DENIED,
    PICTURE_TOO_SHORT_FOR_PIXELS,
    PICTURE_TOO_SHORT_FOR_PALETTE,
    PICTURE_READ_ERROR,
};
// The outcome of an open that returned this DOS error code.
PictureLoadOutcome picture_open_outcome(uint16_t dos_error);
// The cause named in the message, a DollarString.
const uint8_t* picture_load_cause(PictureLoadOutcome outcome);

// One line for each load that failed, in order ("Impossible de charger
// NAME: CAUSE", LF CR), kept for after the demonstration, when the screen
// is back in text mode. Empty when every load succeeded.
enum : uint16_t { PICTURE_LOAD_MESSAGES_CAPACITY = 512, PICTURE_NAME_SHOWN_BYTES = 64 };
extern uint8_t picture_load_messages[PICTURE_LOAD_MESSAGES_CAPACITY];
extern uint16_t picture_load_messages_length;

// The flow transitions of the picture buffer onto and off the screen, each
// with a line buffer of 320 bytes.
void ECOULEIN(uint8_t* line_buffer);
void ECOULEOUT(uint8_t* line_buffer);
