// Tables of the code from the core's encoder; see code_tables.h.
#include "code_tables.h"

#include "CODE/code.h"

namespace lab {

// The search runs first because the codewords are made from the MATCODE it leaves, and the
// codewords must stand before the pattern loop because syndrome_of reads them.
void build_code_tables(CodeTables& tables) {
    FINDBESTMATRIX();
    INITSYNDTABLE();
    tables.pattern_byte = MATCODE;
    for (unsigned data = 0; data < 256; ++data)
        tables.codeword[data] = ENCODEBYTE(MATCODE, static_cast<uint8_t>(data));

    for (unsigned s = 0; s < SYNDROMES; ++s) {
        tables.program_correction[s] = 0;
        tables.program_lists[s] = s == 0;
    }
    uint8_t leader_weight[SYNDROMES];
    // One more than a 16-bit pattern can weigh, so the first pattern met in each coset becomes its
    // leader. Patterns with a low byte of 0 alone reach all 256 syndromes, so no entry stays
    // unset.
    for (unsigned s = 0; s < SYNDROMES; ++s) leader_weight[s] = WORD_BITS + 1;
    // Falling values: a strict comparison keeps the highest of equal weight.
    for (uint32_t pattern = WORDS; pattern-- > 0;) {
        uint16_t error = static_cast<uint16_t>(pattern);
        uint8_t s = syndrome_of(tables, error);
        unsigned weight = bit_count(pattern);
        if (weight < leader_weight[s]) {
            leader_weight[s] = static_cast<uint8_t>(weight);
            tables.complete_correction[s] = error;
        }
        // If two such patterns share a syndrome, the later one, which has the lower value, stands.
        if (weight >= 1 && weight <= 2) {
            tables.program_correction[s] = error;
            tables.program_lists[s] = true;
        }
    }
}

// For any other code the program's tables stay zeroed.
MeasuredCode::MeasuredCode(const codes::LinearCode& code) : linear(code) {
    if (program()) build_code_tables(tables);
}

int32_t first_disagreement(const CodeTables& tables, WordFunction reference) {
    for (uint32_t word = 0; word < WORDS; ++word)
        if (program_decode(tables, static_cast<uint16_t>(word)) != reference(static_cast<uint16_t>(word)))
            return static_cast<int32_t>(word);
    return -1;
}

}  // namespace lab
