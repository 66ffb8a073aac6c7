// The read-ahead of a file read through DOS (read_ahead.h).
#include "platform/pc/read_ahead.h"

#include <string.h>

// Each pass either hands out bytes already read ahead or, once those are gone, reads the file,
// until the count is met or a read gives nothing.
bool ReadAhead::read(FileReader read_file, void* file, uint8_t* destination, uint16_t count, uint16_t* got) {
    unsigned total = 0;
    bool read_well = true;
    while (total < count) {
        const unsigned wanted = count - total;
        if (start_ < end_) {
            const unsigned available = end_ - start_;
            const unsigned taken = available < wanted ? available : wanted;
            memcpy(destination + total, bytes_ + start_, taken);
            start_ += taken;
            total += taken;
            continue;
        }
        // Judged on what is still missing: of 9000 bytes with 1000 read ahead, the last 8000 go
        // through the buffer.
        const bool through_buffer = wanted < BUFFER_BYTES;
        const long read_count = through_buffer ? read_file(file, bytes_, BUFFER_BYTES)
                                               : read_file(file, destination + total, wanted);
        if (read_count < 0) read_well = false;
        if (read_count <= 0) break;
        if (through_buffer) {
            start_ = 0;
            end_ = static_cast<unsigned>(read_count);
        } else {
            total += static_cast<unsigned>(read_count);
        }
    }
    *got = static_cast<uint16_t>(total);
    // A failure still leaves the bytes delivered before it counted in *got.
    return read_well;
}
