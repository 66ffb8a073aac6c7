// The soft decoders' searches, on the processor's widest vectors.
//
// Chase-2's: the two least reliable positions (least |r_i|), of equal ones
// the lower position first; the second the least of the other 15.
//
// Maximum likelihood's: the data byte whose codeword has the largest
// correlation with 16 soft values, among all 256. A byte d and its
// complement d ^ FFh have the same parity byte p (so the program's code
// has it), their data sums D and -D, exactly (each sum below with every
// sign flipped is the sum negated); of the two, the one of data sum >= 0
// counts (the lower where D = 0), with the correlation
//   |D| + (P0[p & 15] + P1[p >> 4]),  D = D0[d & 15] + D1[d >> 4],
// each table entry T[m] = ((y0 + y1) + y2) + y3 over its four soft values,
// y_i = -x_i where bit i of m is set (that bit sent as -1), x_i otherwise.
// So the better of a pair is told by the sign of D, even where the two
// round to the same float. Of equal correlations, the lowest byte. The
// instruction set is picked when the program starts, by what the
// processor has: AVX-512, AVX2, or plain x86-64; each gives the same byte
// for every word, bit for bit, as each sums the same floats in the same
// order. Leaves out: the decoder's interface (decoders.h).
#pragma once
#include <stdint.h>

#include "code_tables.h"

namespace lab {

enum class VectorPath { PLAIN, AVX2, AVX512 };
const char* vector_path_name(VectorPath path);  // "plain", "avx2", "avx512"
bool runs_here(VectorPath path);                // whether this processor has its instructions
VectorPath fastest_path_here();

struct LeastReliable {
    unsigned least, second;
};
LeastReliable least_reliable(const float* soft);  // on the fastest path here
LeastReliable least_reliable(const float* soft, VectorPath path);

class CorrelationSearch {
public:
    // On the fastest path this processor runs. Throws std::logic_error for
    // a code whose FFh has a parity byte other than 0.
    explicit CorrelationSearch(const CodeTables& tables);
    CorrelationSearch(const CodeTables& tables, VectorPath path);  // path: one that runs here
    uint8_t best_data(const float* soft) const { return best_(*this, soft); }

    // The vector paths' tables: for the candidates 16 v + a (v < 8, lane
    // a) their parity nibbles, their own byte and its complement; lane m
    // of sign_of_bit[i] the sign bit where bit i of m is set.
    alignas(64) int32_t low_parity[8][16];
    alignas(64) int32_t high_parity[8][16];
    alignas(64) int32_t lower_member[8][16];
    alignas(64) int32_t upper_member[8][16];
    alignas(64) int32_t sign_of_bit[4][16];
    uint8_t parity[256];

private:
    uint8_t (*best_)(const CorrelationSearch& search, const float* soft);
};

}  // namespace lab
