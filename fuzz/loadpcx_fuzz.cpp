// Fuzz target: LOADPCX through the host file services. Each input is
// written to a file and loaded; the picture buffer, PALPCX and the failure
// record must then hold exactly what a plain reference decoder of the same
// bytes gives, nothing may be written past the picture buffer, and the
// file's handle must be released. It leaves out the open errors that file
// contents cannot cause (a folder, no permission), which the program tests
// cover.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

const uint8_t UNTOUCHED = 0xA5;
const unsigned GUARD_BYTES = 64;  // checked just past the picture buffer
char input_path[64];

struct Expected {
    uint8_t picture[PICTURE_BYTES];
    uint8_t palette[PALETTE_BYTES];
    PictureLoadOutcome outcome;
};
Expected expected;

// The file as the loader reads it: pixels from byte 128 until 64,000 are
// decoded (a run cut at the last one), then the last 768 bytes, if they lie
// wholly after the pixel data. What is not read stays zero.
void decode_reference(const uint8_t* data, size_t size) {
    memset(expected.picture, 0, sizeof expected.picture);
    memset(expected.palette, 0, sizeof expected.palette);
    size_t position = 128, written = 0;
    while (written < PICTURE_BYTES) {
        if (position >= size) {
            expected.outcome = PICTURE_TOO_SHORT_FOR_PIXELS;
            return;
        }
        uint8_t value = data[position++];
        size_t run = 1;
        if (value > 0xC0) {
            run = value - 0xC0u;
            if (position >= size) {
                expected.outcome = PICTURE_TOO_SHORT_FOR_PIXELS;
                return;
            }
            value = data[position++];
        }
        if (run > PICTURE_BYTES - written) run = PICTURE_BYTES - written;
        memset(expected.picture + written, value, run);
        written += run;
    }
    if (size < PALETTE_BYTES || size - PALETTE_BYTES < position) {
        expected.outcome = PICTURE_TOO_SHORT_FOR_PALETTE;
        return;
    }
    memcpy(expected.palette, data + size - PALETTE_BYTES, PALETTE_BYTES);
    expected.outcome = PICTURE_LOADED;
}

void fail(const char* what) {
    fprintf(stderr, "LOADPCX: %s\n", what);
    abort();
}

// The one line recorded for a failed load: "Impossible de charger NAME:
// CAUSE" and LF CR.
bool recorded_line_is(PictureLoadOutcome outcome) {
    char line[PICTURE_LOAD_MESSAGES_CAPACITY];
    int length = snprintf(line, sizeof line, "Impossible de charger %s: ", input_path);
    for (const uint8_t* cause = picture_load_cause(outcome); *cause != '$'; ++cause)
        line[length++] = static_cast<char>(*cause);
    line[length++] = 0x0A;
    line[length++] = 0x0D;
    return picture_load_messages_length == length &&
           memcmp(picture_load_messages, line, static_cast<size_t>(length)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // A name made unique by mkstemps: processes of other PID namespaces
    // share /dev/shm, so a name from the PID alone can be another's.
    snprintf(input_path, sizeof input_path, "%s/ecc16-fuzz-XXXXXX.pcx", folder);
    int file = mkstemps(input_path, 4);
    if (file < 0) fail("cannot make the input file");
    close(file);
    // As START does: the work area 64 KB above the program segment prefix.
    CONVMEM = (static_cast<uint32_t>(dos_psp_segment()) + WORK_AREA_PARAGRAPHS_ABOVE_PSP) * 16u;
    atexit([] { unlink(input_path); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int file = open(input_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) fail("cannot write the input file");
    for (size_t done = 0; done < size;) {
        ssize_t wrote = write(file, data + done, size - done);
        if (wrote <= 0) fail("cannot write the input file");
        done += static_cast<size_t>(wrote);
    }
    close(file);

    uint8_t* picture = linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET);
    memset(picture, UNTOUCHED, PICTURE_BYTES + GUARD_BYTES);
    memset(PALPCX, UNTOUCHED, PALETTE_BYTES);
    picture_load_messages_length = 0;
    int next_descriptor = open("/dev/null", O_RDONLY);
    close(next_descriptor);

    LOADPCX(input_path);

    decode_reference(data, size);
    if (memcmp(picture, expected.picture, PICTURE_BYTES) != 0) fail("picture buffer differs");
    for (unsigned k = 0; k < GUARD_BYTES; ++k)
        if (picture[PICTURE_BYTES + k] != UNTOUCHED) fail("wrote past the picture buffer");
    if (memcmp(PALPCX, expected.palette, PALETTE_BYTES) != 0) fail("PALPCX differs");
    if (expected.outcome == PICTURE_LOADED ? picture_load_messages_length != 0
                                           : !recorded_line_is(expected.outcome))
        fail("failure record differs");
    int descriptor_after = open("/dev/null", O_RDONLY);
    close(descriptor_after);
    if (descriptor_after != next_descriptor) fail("file handle left open");
    return 0;
}
