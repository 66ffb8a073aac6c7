// The bytes written on the cursor's line since the last line feed, kept by
// each platform's console so that the line editor can draw its prompt
// again (console_line_so_far). Only the first bytes of a long line count.
#pragma once
#include <stdint.h>

class ConsoleLineSoFar {
public:
    void put(uint8_t byte) {
        if (byte == 0x0A) length_ = 0;
        else if (length_ < sizeof bytes_) bytes_[length_++] = byte;
    }
    void clear() { length_ = 0; }
    unsigned copy(uint8_t* bytes, unsigned capacity) const {
        const unsigned count = length_ < capacity ? length_ : capacity;
        for (unsigned k = 0; k < count; ++k) bytes[k] = bytes_[k];
        return count;
    }

private:
    uint8_t bytes_[256];
    unsigned length_ = 0;
};
