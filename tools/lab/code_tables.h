// The code as the lab uses it: any linear code's tables (linear_code.h)
// and, for the program's code, tables built from the core's own
// FINDBESTMATRIX and ENCODEBYTE, a fast form of the program's syndrome
// decoder that may only be used once it equals DECODEBYTE on all 65,536
// words, and a complete (nearest-codeword) decoder to set beside it.
// Nothing here prints or reads the command line.
#pragma once
#include <stdint.h>

#include <string>

#include "linear_code.h"

namespace lab {

// The program's code; and the most of any code's.
enum : unsigned { WORD_BITS = 16, DATA_BITS = 8, WORDS = 1u << WORD_BITS, SYNDROMES = 256 };
enum : unsigned { MOST_WORD_BITS = codes::MOST_LENGTH, MOST_DATA_BITS = codes::MOST_ROWS };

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

// The code a run measures: its tables as any linear code's (message m,
// of k data bits, sent as the word codewords()[m] of n bits) and, for the
// code named "program" (the core's), the program's fast tables too, which
// its proven engine runs on.
struct MeasuredCode {
    explicit MeasuredCode(const codes::LinearCode& code);
    // The program's code on fast tables given (tests give broken ones).
    MeasuredCode(const codes::LinearCode& code, const CodeTables& program_tables)
        : linear(code), tables(program_tables) {}
    const std::string& name() const { return linear.code().name; }
    bool program() const { return name() == "program"; }
    unsigned word_bits() const { return linear.length(); }
    unsigned data_bits() const { return linear.dimension(); }
    uint32_t message_mask() const { return (1u << data_bits()) - 1; }
    uint32_t codeword(uint32_t message) const { return linear.codewords()[message]; }

    codes::LinearCodeTables linear;
    CodeTables tables{};  // the program's code only
};

// The first word (0 to 65,535) on which the fast decoder differs from
// `reference`, or -1 when they agree on all of them.
typedef uint16_t (*WordFunction)(uint16_t received);
int32_t first_disagreement(const CodeTables& tables, WordFunction reference);

inline unsigned bit_count(uint32_t value) { return static_cast<unsigned>(__builtin_popcount(value)); }
// The set bits of a word without a call (x86-64 has no POPCNT by default).
inline unsigned bits_set(uint32_t word) {
    word = word - ((word >> 1) & 0x55555555u);
    word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
    return (((word + (word >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

}  // namespace lab
