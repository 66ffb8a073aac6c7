// The syndrome decoder: TABSYND pairs the syndrome of every one-bit and
// two-bit error with its pattern; decoding looks the syndrome up and flips
// the pattern's bits back. A word whose syndrome is in no entry has at
// least three flipped bits and is returned as received.
#include "CODE/code.h"

SyndromeEntry TABSYND[SYNDROME_TABLE_ENTRIES];

static uint8_t parity16(uint16_t value) {
    value ^= value >> 8;
    value ^= value >> 4;
    value ^= value >> 2;
    value ^= value >> 1;
    return value & 1;
}

static uint8_t rotate_right8(uint8_t value) {
    return static_cast<uint8_t>((value >> 1) | (value << 7));
}

// Syndrome bit 7 - i is the parity of the word under parity-check row i:
// both bytes of MATCTRL rotated right by i, each within its byte.
uint8_t GETSYND(uint16_t word) {
    uint8_t syndrome = 0;
    uint8_t high = static_cast<uint8_t>(MATCTRL >> 8);
    uint8_t low = static_cast<uint8_t>(MATCTRL);
    for (int row = 0; row < 8; ++row) {
        uint16_t check_row = static_cast<uint16_t>((high << 8) | low);
        syndrome = static_cast<uint8_t>((syndrome << 1) | parity16(word & check_row));
        high = rotate_right8(high);
        low = rotate_right8(low);
    }
    return syndrome;
}

// One-bit patterns first (bit 0 to 15), then two-bit patterns ordered by
// their lower bit, then their higher bit.
void INITSYNDTABLE() {
    uint16_t entry = 0;
    for (unsigned bit = 0; bit < 16; ++bit) {
        uint16_t pattern = static_cast<uint16_t>(1u << bit);
        TABSYND[entry].syndrome = GETSYND(pattern);
        TABSYND[entry].error_pattern = pattern;
        ++entry;
    }
    for (unsigned low = 0; low < 15; ++low) {
        for (unsigned high = low + 1; high < 16; ++high) {
            uint16_t pattern = static_cast<uint16_t>((1u << low) | (1u << high));
            TABSYND[entry].syndrome = GETSYND(pattern);
            TABSYND[entry].error_pattern = pattern;
            ++entry;
        }
    }
}

uint16_t GETSYNDANT(uint8_t syndrome) {
    if (syndrome == 0) return 0;
    for (uint16_t entry = 0; entry < SYNDROME_TABLE_ENTRIES; ++entry)
        if (TABSYND[entry].syndrome == syndrome) return TABSYND[entry].error_pattern;
    return SYNDROME_NOT_FOUND;
}

uint16_t DECODEBYTE(uint16_t received) {
    uint16_t pattern = GETSYNDANT(GETSYND(received));
    if (pattern == SYNDROME_NOT_FOUND) return received;  // detected, not correctable
    return static_cast<uint16_t>(received ^ pattern);
}

void DECODE(Codeword* source, uint8_t* destination, uint16_t count) {
    for (uint16_t k = 0; k < count; ++k) {
        Codeword corrected = DECODEBYTE(source[k]);
        source[k] = corrected;
        destination[k] = static_cast<uint8_t>(corrected);
    }
}
