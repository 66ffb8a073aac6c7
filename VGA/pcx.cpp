// LOADPCX: a 320x200 PCX picture of 256 colours into the picture buffer and
// its palette into PALPCX. The 128-byte header is skipped unread; the pixel
// data is decoded one DOS read of one byte at a time until 64,000 pixels
// are written (a byte above C0h is a run of byte - C0h pixels of the next
// byte's colour, any other byte one pixel); the palette is the file's last
// 768 bytes, whatever lies before it.
//
// A load that fails (the file cannot be opened or read, or ends before its
// pixels or its palette) leaves zero in all it did not read and adds one
// line naming the file and the cause to picture_load_messages. A run that
// would pass the 64,000th pixel is cut there.
#include "VGA/vga.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/work_area.h"

uint8_t BUFFERFICHIER;
uint8_t picture_load_messages[PICTURE_LOAD_MESSAGES_CAPACITY];
uint16_t picture_load_messages_length;

enum : uint16_t {
    PCX_HEADER_BYTES = 128,
    PCX_RUN_MARKER_BASE = 0xC0,  // bytes above it are run markers
};

PictureLoadOutcome picture_open_outcome(uint16_t dos_error) {
    switch (dos_error) {
        case 0: return PICTURE_LOADED;
        case DOS_ERROR_FILE_NOT_FOUND: return PICTURE_FILE_NOT_FOUND;
        case DOS_ERROR_PATH_NOT_FOUND: return PICTURE_PATH_NOT_FOUND;
        case DOS_ERROR_TOO_MANY_OPEN_FILES: return PICTURE_TOO_MANY_OPEN_FILES;
        case DOS_ERROR_ACCESS_DENIED: return PICTURE_ACCESS_DENIED;
        default: return PICTURE_READ_ERROR;
    }
}

static const uint8_t CAUSE_NONE[] = "$";
static const uint8_t CAUSE_FILE_NOT_FOUND[] = "fichier introuvable$";
static const uint8_t CAUSE_PATH_NOT_FOUND[] = "chemin introuvable$";
static const uint8_t CAUSE_TOO_MANY_OPEN_FILES[] = "trop de fichiers ouverts$";
static const uint8_t CAUSE_ACCESS_DENIED[] = "acces refuse$";
static const uint8_t CAUSE_TOO_SHORT_FOR_PIXELS[] = "fichier trop court pour ses pixels$";
static const uint8_t CAUSE_TOO_SHORT_FOR_PALETTE[] = "fichier trop court pour sa palette$";
static const uint8_t CAUSE_READ_ERROR[] = "erreur de lecture$";
static const uint8_t MESSAGE_START[] = "Impossible de charger $";
static const uint8_t MESSAGE_SEPARATOR[] = ": $";

const uint8_t* picture_load_cause(PictureLoadOutcome outcome) {
    switch (outcome) {
        case PICTURE_LOADED: return CAUSE_NONE;
        case PICTURE_FILE_NOT_FOUND: return CAUSE_FILE_NOT_FOUND;
        case PICTURE_PATH_NOT_FOUND: return CAUSE_PATH_NOT_FOUND;
        case PICTURE_TOO_MANY_OPEN_FILES: return CAUSE_TOO_MANY_OPEN_FILES;
        case PICTURE_ACCESS_DENIED: return CAUSE_ACCESS_DENIED;
        case PICTURE_TOO_SHORT_FOR_PIXELS: return CAUSE_TOO_SHORT_FOR_PIXELS;
        case PICTURE_TOO_SHORT_FOR_PALETTE: return CAUSE_TOO_SHORT_FOR_PALETTE;
        case PICTURE_READ_ERROR: return CAUSE_READ_ERROR;
    }
    return CAUSE_READ_ERROR;
}

// The message line for one failed load, appended whole or, when the
// record is full, not at all.
static void record_failure(const char* file_name, PictureLoadOutcome outcome) {
    uint8_t line[PICTURE_LOAD_MESSAGES_CAPACITY / 2];
    uint16_t length = 0;
    for (const uint8_t* text = MESSAGE_START; *text != '$'; ++text) line[length++] = *text;
    for (uint16_t k = 0; k < PICTURE_NAME_SHOWN_BYTES && file_name[k] != '\0'; ++k)
        line[length++] = static_cast<uint8_t>(file_name[k]);
    for (const uint8_t* text = MESSAGE_SEPARATOR; *text != '$'; ++text) line[length++] = *text;
    for (const uint8_t* text = picture_load_cause(outcome); *text != '$'; ++text)
        line[length++] = *text;
    line[length++] = 0x0A;
    line[length++] = 0x0D;
    if (picture_load_messages_length + length > PICTURE_LOAD_MESSAGES_CAPACITY) return;
    for (uint16_t k = 0; k < length; ++k)
        picture_load_messages[picture_load_messages_length + k] = line[k];
    picture_load_messages_length = static_cast<uint16_t>(picture_load_messages_length + length);
}

// Reads the next byte of the file into BUFFERFICHIER.
static PictureLoadOutcome read_pixel_data_byte(uint16_t handle) {
    uint16_t bytes_read = 0;
    if (dos_read(handle, &BUFFERFICHIER, 1, &bytes_read) != 0) return PICTURE_READ_ERROR;
    return bytes_read == 1 ? PICTURE_LOADED : PICTURE_TOO_SHORT_FOR_PIXELS;
}

// Decodes the pixel data; *end_position receives the offset of the first
// byte after it.
static PictureLoadOutcome read_pixels(uint16_t handle, uint8_t* picture, uint32_t* end_position) {
    uint32_t position = 0;
    if (dos_seek(handle, DOS_SEEK_FROM_START, PCX_HEADER_BYTES, &position) != 0)
        return PICTURE_READ_ERROR;
    uint16_t written = 0;
    while (written < PICTURE_BYTES) {
        PictureLoadOutcome outcome = read_pixel_data_byte(handle);
        if (outcome != PICTURE_LOADED) return outcome;
        ++position;
        uint16_t run_length = 1;
        if (BUFFERFICHIER > PCX_RUN_MARKER_BASE) {
            run_length = static_cast<uint16_t>(BUFFERFICHIER - PCX_RUN_MARKER_BASE);
            outcome = read_pixel_data_byte(handle);
            if (outcome != PICTURE_LOADED) return outcome;
            ++position;
        }
        if (run_length > PICTURE_BYTES - written)
            run_length = static_cast<uint16_t>(PICTURE_BYTES - written);
        for (uint16_t k = 0; k < run_length; ++k) picture[written + k] = BUFFERFICHIER;
        written = static_cast<uint16_t>(written + run_length);
    }
    *end_position = position;
    return PICTURE_LOADED;
}

// The last 768 bytes, when they lie wholly after the pixel data.
static PictureLoadOutcome read_palette(uint16_t handle, uint32_t pixels_end_position) {
    uint32_t palette_position = 0;
    if (dos_seek(handle, DOS_SEEK_FROM_END, -static_cast<int32_t>(PALETTE_BYTES), &palette_position) != 0 ||
        palette_position < pixels_end_position)
        return PICTURE_TOO_SHORT_FOR_PALETTE;
    uint16_t bytes_read = 0;
    if (dos_read(handle, PALPCX, PALETTE_BYTES, &bytes_read) != 0) return PICTURE_READ_ERROR;
    return bytes_read == PALETTE_BYTES ? PICTURE_LOADED : PICTURE_TOO_SHORT_FOR_PALETTE;
}

void LOADPCX(const char* file_name) {
    uint8_t* picture = linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET);
    CLEARBUFFER(picture, PICTURE_BYTES);
    CLEARBUFFER(PALPCX, PALETTE_BYTES);
    uint16_t handle = 0;
    PictureLoadOutcome outcome = picture_open_outcome(dos_open_read(file_name, &handle));
    if (outcome == PICTURE_LOADED) {
        uint32_t pixels_end_position = 0;
        outcome = read_pixels(handle, picture, &pixels_end_position);
        if (outcome == PICTURE_LOADED) outcome = read_palette(handle, pixels_end_position);
        dos_close(handle);
    }
    if (outcome != PICTURE_LOADED) record_failure(file_name, outcome);
}
