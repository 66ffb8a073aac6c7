// Encoder, plain extraction, weight and distance, the exhaustive search for
// the pattern byte, and the printed report of the chosen matrix.
//
// The encoder keeps no table: every codeword is computed from MATCODE.
#include "CODE/code.h"
#include "IO/io.h"

uint8_t MATCODE;
uint16_t MATCTRL;
uint8_t BUFFER_TEMP[BUFFER_TEMP_SIZE];

static uint8_t rotate_right8(uint8_t value, unsigned places) {
    places &= 7;
    return static_cast<uint8_t>((value >> places) | (value << ((8 - places) & 7)));
}

static uint8_t parity8(uint8_t value) {
    value ^= value >> 4;
    value ^= value >> 2;
    value ^= value >> 1;
    return value & 1;
}

Codeword ENCODEBYTE(uint8_t pattern, uint8_t data) {
    uint8_t parity = 0;
    uint8_t mask = pattern;
    for (int bit = 0; bit < 8; ++bit) {
        parity = static_cast<uint8_t>((parity << 1) | parity8(data & mask));
        mask = rotate_right8(mask, 1);
    }
    return static_cast<Codeword>((parity << 8) | data);
}

void ENCODE(const uint8_t* source, Codeword* destination, uint16_t count) {
    for (uint16_t k = 0; k < count; ++k) destination[k] = ENCODEBYTE(MATCODE, source[k]);
}

uint8_t* EXTRACTFROMCODE(const Codeword* source, uint8_t* destination,
                         uint16_t count) {
    for (uint16_t k = 0; k < count; ++k) destination[k] = static_cast<uint8_t>(source[k]);
    return destination + count;
}

uint8_t GETWORDWEIGHT(uint16_t word) {
    uint8_t weight = 0;
    for (; word != 0; word &= static_cast<uint16_t>(word - 1)) ++weight;
    return weight;
}

uint8_t CHECKHAMMINGDIST(uint8_t pattern) {
    uint8_t minimum = 255;
    for (unsigned data = 255; data >= 1; --data) {
        uint8_t weight = GETWORDWEIGHT(ENCODEBYTE(pattern, static_cast<uint8_t>(data)));
        if (weight < minimum) minimum = weight;
    }
    return minimum;
}

void FINDBESTMATRIX() {
    uint8_t best_distance = 0;
    uint8_t best_pattern = 0;
    for (unsigned pattern = 255; pattern >= 1; --pattern) {
        uint8_t distance = CHECKHAMMINGDIST(static_cast<uint8_t>(pattern));
        if (distance > best_distance) {  // ties keep the higher pattern
            best_distance = distance;
            best_pattern = static_cast<uint8_t>(pattern);
        }
    }
    MATCODE = best_pattern;
    MATCTRL = static_cast<uint16_t>(0x8000 | best_pattern);
}

static void print_bits(uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) AFFICHEROCTET(((value >> bit) & 1) ? '1' : '0');
}

// Row r: 80h rotated right by r, a blank, then NOT pattern rotated right by
// r + 1. For E8h these are the rows of the generator matrix.
void AFFICHERMAT() {
    uint8_t left = static_cast<uint8_t>(MATCTRL >> 8);
    uint8_t right = rotate_right8(static_cast<uint8_t>(~MATCTRL), 1);
    for (int row = 0; row < 8; ++row) {
        print_bits(left);
        AFFICHEROCTET(' ');
        print_bits(right);
        ENDLINE();
        left = rotate_right8(left, 1);
        right = rotate_right8(right, 1);
    }
    ENDLINE();
}

void AFFICHEROCTET(uint8_t character) {
    BUFFER_TEMP[0] = character;
    BUFFER_TEMP[1] = '$';
    PRINT(BUFFER_TEMP);
}

void AFFICHERDISTHAM() {
    AFFICHEROCTET(static_cast<uint8_t>('0' + CHECKHAMMINGDIST(MATCODE)));
    ENDLINE();
}
