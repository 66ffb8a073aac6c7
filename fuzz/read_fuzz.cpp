// Fuzz target: READ through the host console, its bytes arriving on
// standard input as from a pipe or as from a terminal, then the four key
// waits of a run. The first input byte chooses the way (bit 0: terminal),
// the second the buffer size (3 to 257); the rest is what is typed. The
// buffer is a block of exactly that size, so a write past it is caught; its
// layout must be the one DOS function 0Ah gives, and from a pipe the line
// must be the one a plain reading of the bytes gives, Backspace taking back
// the last character as DOS has it.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "IO/io.h"
#include "platform/linux/input.h"
#include "platform/pc/console.h"
#include "platform/pc/input.h"

namespace {

char input_path[64];

void fail(const char* what) {
    fprintf(stderr, "READ: %s\n", what);
    abort();
}

// Standard input becomes a file holding these bytes.
void feed_standard_input(const uint8_t* bytes, size_t count) {
    int file = open(input_path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (file < 0) fail("cannot write the input file");
    for (size_t done = 0; done < count;) {
        ssize_t wrote = write(file, bytes + done, count - done);
        if (wrote <= 0) fail("cannot write the input file");
        done += static_cast<size_t>(wrote);
    }
    lseek(file, 0, SEEK_SET);
    dup2(file, STDIN_FILENO);
    close(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // A name made unique by mkstemps: processes of other PID namespaces
    // share /dev/shm, so a name from the PID alone can be another's.
    snprintf(input_path, sizeof input_path, "%s/ecc16-fuzz-XXXXXX.in", folder);
    int file = mkstemps(input_path, 3);
    if (file < 0) fail("cannot make the input file");
    close(file);
    atexit([] { unlink(input_path); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return -1;
    bool as_terminal = (data[0] & 1) != 0;
    uint16_t buffer_size = static_cast<uint16_t>(3 + data[1] % 255);
    const uint8_t* typed = data + 2;
    size_t typed_count = size - 2;
    feed_standard_input(typed, typed_count);
    input_reset_for_tests(as_terminal ? 1 : 0);

    uint8_t* line = static_cast<uint8_t*>(malloc(buffer_size));
    memset(line, 0xA5, buffer_size);
    uint16_t count = READ(line, buffer_size);
    unsigned capacity = buffer_size - 2u;
    if (line[0] != capacity) fail("byte 0 is not the capacity");
    if (line[1] != count) fail("byte 1 is not the count returned");
    if (count + 3u > buffer_size) fail("more characters than the capacity allows");
    if (line[count + 2] != '$') fail("no '$' after the characters");

    if (!as_terminal) {
        // The line ends at CR, LF or the end; a Backspace takes back the
        // last character kept, as DOS has it; what does not fit is dropped.
        uint8_t expected[256];
        size_t kept = 0;
        for (size_t k = 0; k < typed_count && typed[k] != 0x0D && typed[k] != 0x0A; ++k) {
            if (typed[k] == 0x08) kept -= kept > 0;
            else if (kept < capacity - 1u) expected[kept++] = typed[k];
        }
        if (count != kept || memcmp(line + 2, expected, kept) != 0) fail("line differs from the input");
    }
    free(line);
    for (int key = 0; key < 4; ++key) WAITFORKEY();
    console_flush();
    return 0;
}
