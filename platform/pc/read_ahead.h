// The read-ahead of a file that the program reads through DOS, as each
// hosted platform's files use it: a read of fewer bytes than the buffer
// holds is served from it, and one read of the file fills it when it is
// empty, so that the PCX loader's reads of one byte cost no call to the
// system (or the page) each; a longer read goes to the file directly. What
// the file is, and how a read of it waits or fails, is the platform's.
#pragma once
#include <stdint.h>

class ReadAhead {
public:
    enum : unsigned { BUFFER_BYTES = 8192 };

    // Reads up to `count` bytes at the file's pointer into `bytes`, moving
    // the pointer: the count read, 0 at the end of the file, or a negative
    // value when the read fails.
    typedef long (*FileReader)(void* file, uint8_t* bytes, unsigned count);

    // Reads up to `count` bytes, the file's next ones, into `destination`;
    // `*got` is the count read, fewer only at the end of the file or before
    // a failed read of it. False when a read of the file failed.
    bool read(FileReader read_file, void* file, uint8_t* destination, uint16_t count, uint16_t* got);

    // Forgets what was read ahead: the file's pointer moved.
    void drop() { start_ = end_ = 0; }

private:
    unsigned start_ = 0;  // the next byte to hand out
    unsigned end_ = 0;    // one past the last byte read ahead
    uint8_t bytes_[BUFFER_BYTES];
};
