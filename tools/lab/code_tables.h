// The code as the lab uses it: tables built from the core's own
// FINDBESTMATRIX and ENCODEBYTE, a fast form of the program's syndrome
// decoder that may only be used once it equals DECODEBYTE on all 65,536
// words, and a complete (nearest-codeword) decoder to set beside it.
// Nothing here prints or reads the command line.
#pragma once
#include <stdint.h>

namespace lab {

enum : unsigned { WORD_BITS = 16, DATA_BITS = 8, WORDS = 1u << WORD_BITS, SYNDROMES = 256 };

struct CodeTables {
    uint8_t pattern_byte;                 // MATCODE after the search
    uint16_t codeword[256];               // ENCODEBYTE(MATCODE, data byte)
    // Per syndrome: the bits the program's decoder flips back (0 where it
    // leaves the word as received), and whether the syndrome is one it
    // lists (0, or an error of one or two bits).
    uint16_t program_correction[SYNDROMES];
    bool program_lists[SYNDROMES];
    // Per syndrome: the coset leader the complete decoder flips back. Tie
    // rule: of the least-weight patterns of the coset, the highest 16-bit
    // value, which flips parity bits (bits 8 to 15) before data bits.
    uint16_t complete_correction[SYNDROMES];
};

// Runs FINDBESTMATRIX and INITSYNDTABLE, then builds the tables from
// ENCODEBYTE alone (the fast decoder does not read TABSYND).
void build_code_tables(CodeTables& tables);

inline uint8_t syndrome_of(const CodeTables& tables, uint16_t word) {
    return static_cast<uint8_t>((tables.codeword[word & 0xFF] ^ word) >> 8);
}
// The program's decoder on a word whose syndrome is known.
inline uint16_t program_corrected(const CodeTables& tables, uint16_t word, uint8_t syndrome) {
    return static_cast<uint16_t>(word ^ tables.program_correction[syndrome]);
}
inline uint16_t program_decode(const CodeTables& tables, uint16_t word) {
    return program_corrected(tables, word, syndrome_of(tables, word));
}
inline uint16_t complete_decode(const CodeTables& tables, uint16_t word) {
    return static_cast<uint16_t>(word ^ tables.complete_correction[syndrome_of(tables, word)]);
}

// The first word (0 to 65,535) on which the fast decoder differs from
// `reference`, or -1 when they agree on all of them.
typedef uint16_t (*WordFunction)(uint16_t received);
int32_t first_disagreement(const CodeTables& tables, WordFunction reference);

inline unsigned bit_count(uint32_t value) { return static_cast<unsigned>(__builtin_popcount(value)); }
// The set bits of a byte without a call (x86-64 has no POPCNT by default).
inline unsigned byte_bit_count(unsigned byte) {
    byte = byte - ((byte >> 1) & 0x55);
    byte = (byte & 0x33) + ((byte >> 2) & 0x33);
    return (byte + (byte >> 4)) & 0x0F;
}

}  // namespace lab
