// The soft decoders' searches on each instruction set; see soft_search.h.
// The correlation search's vector paths hold candidates 16 v + a in lane a of row v: D0 is the
// lanes themselves, D1[v] one value for all of them, P0 and P1 looked up
// by each lane's parity nibbles.
#include "soft_search.h"

#include <immintrin.h>
#include <math.h>

#include <stdexcept>

// GCC 12's AVX-512 headers start some results from _mm512_undefined_*():
// not a fault of this file.
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace lab {

namespace {

// Finds the data byte whose codeword correlates best with `soft`, a set bit counting its value
// negatively. A byte and its complement share a parity byte, so one step settles both: their data
// sums differ only in sign. Thus 128 steps cover 256 candidates, and equal correlations go to the
// lower byte.
uint8_t best_plain(const CorrelationSearch& search, const float* soft) {
    // Signed sums for each group of four values: groups 0 and 1 belong to the data byte, 2 and 3
    // to the parity byte. For m = 5 the entry is -x[0] + x[1] - x[2] + x[3].
    float table[4][16];
    for (unsigned t = 0; t < 4; ++t) {
        const float* x = soft + 4 * t;
        for (unsigned m = 0; m < 16; ++m) {
            float sum = (m & 1) ? -x[0] : x[0];
            // Keep this order of additions: the vector paths add in the same one, so rounding, and
            // with it the ties, come out alike on every path.
            sum = sum + ((m & 2) ? -x[1] : x[1]);
            sum = sum + ((m & 4) ? -x[2] : x[2]);
            table[t][m] = sum + ((m & 8) ? -x[3] : x[3]);
        }
    }
    float best = 0;
    unsigned best_data = 0;
    for (unsigned lower = 0; lower < 128; ++lower) {
        const unsigned parity = search.parity[lower];
        const float data_sum = table[0][lower & 15] + table[1][lower >> 4];
        const float c = fabsf(data_sum) + (table[2][parity & 15] + table[3][parity >> 4]);
        // A negative sum means the complement does better: for lower = 05h and a sum of -3, FAh
        // has +3. A sum of 0 keeps `lower`, the smaller of the two.
        const unsigned member = data_sum < 0 ? lower ^ 0xFF : lower;
        // The first candidate is taken whatever its value, so the starting value of `best` does
        // not matter. The tie test compares members, since a complement taken earlier can be
        // larger than a later candidate.
        if (lower == 0 || c > best || (c == best && member < best_data)) {
            best = c;
            best_data = member;
        }
    }
    return static_cast<uint8_t>(best_data);
}

// Entry `index` (0 to 15) of a table in two halves, in each lane.
__attribute__((target("avx2"))) inline __m256 avx2_look_up(const __m256 (&entries)[2], __m256i index) {
    // The permutes use the low three bits of the index, and bit 3, moved to the sign, picks the
    // half. Index 13 (1101b) takes lane 5 of both halves, and the blend keeps the one from
    // entries[1].
    const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));  // entries 8-15 by the sign
    return _mm256_blendv_ps(_mm256_permutevar8x32_ps(entries[0], index), _mm256_permutevar8x32_ps(entries[1], index),
                            upper);
}

// Clears the sign bit, which is what fabsf does in the plain path.
__attribute__((target("avx2"))) inline __m256 avx2_magnitude(__m256 value) {
    return _mm256_castsi256_ps(_mm256_and_si256(_mm256_castps_si256(value), _mm256_set1_epi32(INT32_MAX)));
}

// Half 0 is lanes 0 to 7, half 1 lanes 8 to 15. The load is an aligned one, so the tables must lie
// on 32-byte boundaries.
__attribute__((target("avx2"))) inline __m256i row(const int32_t (&lanes)[8][16], unsigned v, unsigned half) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(&lanes[v][8 * half]));
}

// As best_avx512, the 16 lanes in two registers: entries 0-7, 8-15.
__attribute__((target("avx2"))) uint8_t best_avx2(const CorrelationSearch& search, const float* soft) {
    __m256 table[4][2];
    for (unsigned half = 0; half < 2; ++half)
        for (unsigned t = 0; t < 4; ++t) {
            // XOR with sign_of_bit flips the sign of soft value i in the lanes whose number has
            // bit i set, so lane m ends up with entry m of the plain path's table.
            __m256 y[4];
            for (unsigned i = 0; i < 4; ++i)
                y[i] = _mm256_castsi256_ps(_mm256_xor_si256(
                    _mm256_castps_si256(_mm256_set1_ps(soft[4 * t + i])),
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(&search.sign_of_bit[i][8 * half]))));
            table[t][half] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(y[0], y[1]), y[2]), y[3]);
        }
    // Stored to memory so that one entry can be spread over a row. Rows 0 to 7 read the first
    // eight entries, as the candidates stay below 128.
    alignas(32) float high_data[16];
    _mm256_store_ps(high_data, table[1][0]);
    _mm256_store_ps(high_data + 8, table[1][1]);
    __m256 data_sum[16], c[16];  // row v, half h at 2 v + h
    for (unsigned v = 0; v < 8; ++v)
        for (unsigned half = 0; half < 2; ++half) {
            data_sum[2 * v + half] = _mm256_add_ps(table[0][half], _mm256_set1_ps(high_data[v]));
            c[2 * v + half] = _mm256_add_ps(avx2_magnitude(data_sum[2 * v + half]),
                                            _mm256_add_ps(avx2_look_up(table[2], row(search.low_parity, v, half)),
                                                          avx2_look_up(table[3], row(search.high_parity, v, half))));
        }
    __m256 largest[8];
    // Folds 16 registers into 8, then 4, 2 and 1, and the last one lane by lane below. The loop
    // ends when width / 2 reaches 0.
    for (unsigned k = 0; k < 8; ++k) largest[k] = _mm256_max_ps(c[k], c[k + 8]);
    for (unsigned width = 4; width >= 1; width /= 2)
        for (unsigned k = 0; k < width; ++k) largest[k] = _mm256_max_ps(largest[k], largest[k + width]);
    alignas(32) float lane_largest[8];
    _mm256_store_ps(lane_largest, largest[0]);
    float top = lane_largest[0];
    for (unsigned k = 1; k < 8; ++k) top = top > lane_largest[k] ? top : lane_largest[k];
    // The winner needs a second pass: which lanes tie is known only once the overall maximum is.
    // `top` is a copy of one of the c values, so comparing for exact equality finds it again.
    const __m256 top_all = _mm256_set1_ps(top);
    __m256i lowest[16];
    for (unsigned v = 0; v < 8; ++v)
        for (unsigned half = 0; half < 2; ++half) {
            const unsigned k = 2 * v + half;
            // The same choice as in best_plain: the complement where the data sum is below 0, the
            // lower member where it is 0 or more.
            const __m256i member =
                _mm256_blendv_epi8(row(search.lower_member, v, half), row(search.upper_member, v, half),
                                   _mm256_castps_si256(_mm256_cmp_ps(data_sum[k], _mm256_setzero_ps(), _CMP_LT_OQ)));
            // Lanes short of the maximum get 256, more than any byte, so they drop out of the
            // minimum that follows.
            lowest[k] = _mm256_blendv_epi8(_mm256_set1_epi32(256), member,
                                           _mm256_castps_si256(_mm256_cmp_ps(c[k], top_all, _CMP_EQ_OQ)));
        }
    for (unsigned width = 8; width >= 1; width /= 2)
        for (unsigned k = 0; k < width; ++k) lowest[k] = _mm256_min_epi32(lowest[k], lowest[k + width]);
    alignas(32) int32_t lane_lowest[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lane_lowest), lowest[0]);
    int32_t data = lane_lowest[0];
    for (unsigned k = 1; k < 8; ++k) data = data < lane_lowest[k] ? data : lane_lowest[k];
    return static_cast<uint8_t>(data);
}

// The pairs of rows v = 0 to 7 (d = 16 v + a in lane a): first the
// largest correlation, then, of the lanes where it is reached, the lowest
// byte.
__attribute__((target("avx512f"))) uint8_t best_avx512(const CorrelationSearch& search, const float* soft) {
    // One register holds a whole 16-entry table, so a parity nibble indexes it directly, without
    // the two halves of the AVX2 path.
    __m512 table[4];
    for (unsigned t = 0; t < 4; ++t) {
        __m512 y[4];
        for (unsigned i = 0; i < 4; ++i)
            y[i] = _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(_mm512_set1_ps(soft[4 * t + i])),
                                                        _mm512_load_si512(search.sign_of_bit[i])));
        table[t] = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(y[0], y[1]), y[2]), y[3]);
    }
    alignas(64) float high_data[16];
    _mm512_store_ps(high_data, table[1]);
    __m512 data_sum[8], c[8], largest[4];
    for (unsigned v = 0; v < 8; ++v) {
        data_sum[v] = _mm512_add_ps(table[0], _mm512_set1_ps(high_data[v]));
        // The same grouping as in the plain path: magnitude of the data sum plus the sum of the
        // two parity entries. Regrouping could change the rounding and break ties differently.
        c[v] = _mm512_add_ps(_mm512_abs_ps(data_sum[v]),
                             _mm512_add_ps(_mm512_permutexvar_ps(_mm512_load_si512(search.low_parity[v]), table[2]),
                                           _mm512_permutexvar_ps(_mm512_load_si512(search.high_parity[v]), table[3])));
    }
    for (unsigned k = 0; k < 4; ++k) largest[k] = _mm512_max_ps(c[k], c[k + 4]);
    const __m512 top = _mm512_set1_ps(
        _mm512_reduce_max_ps(_mm512_max_ps(_mm512_max_ps(largest[0], largest[1]), _mm512_max_ps(largest[2], largest[3]))));
    __m512i lowest[8];
    for (unsigned v = 0; v < 8; ++v) {
        const __mmask16 upper = _mm512_cmp_ps_mask(data_sum[v], _mm512_setzero_ps(), _CMP_LT_OQ);
        const __m512i member = _mm512_mask_blend_epi32(upper, _mm512_load_si512(search.lower_member[v]),
                                                       _mm512_load_si512(search.upper_member[v]));
        // The blend takes `member` where the mask is set and 256 elsewhere.
        lowest[v] = _mm512_mask_blend_epi32(_mm512_cmp_ps_mask(c[v], top, _CMP_EQ_OQ), _mm512_set1_epi32(256), member);
    }
    for (unsigned width = 4; width >= 1; width /= 2)
        for (unsigned k = 0; k < width; ++k) lowest[k] = _mm512_min_epi32(lowest[k], lowest[k + width]);
    return static_cast<uint8_t>(_mm512_reduce_min_epi32(lowest[0]));
}

// Gives the positions of the two smallest magnitudes, the smallest first. Strict comparisons leave
// ties to the lower position, which the vector paths must match: magnitudes 3, 1, 2, 1 followed by
// larger ones give {1, 3}.
LeastReliable least_reliable_plain(const float* soft) {
    float reliability[16];
    for (unsigned i = 0; i < 16; ++i) reliability[i] = fabsf(soft[i]);
    unsigned least = 0, second = 1;
    if (reliability[second] < reliability[least]) least = 1, second = 0;
    for (unsigned i = 2; i < 16; ++i) {
        if (reliability[i] < reliability[least]) {
            // The old least is no larger than the old second, so it becomes the second; it has to
            // be saved before `least` is overwritten.
            second = least;
            least = i;
        } else if (reliability[i] < reliability[second]) {
            second = i;
        }
    }
    return {least, second};
}

// The bits of |r_i|, which order as the floats do (both >= 0): the first
// lane of the least, then the first of the least with that lane set apart.
__attribute__((target("avx2"))) inline unsigned avx2_first_least(__m256i low, __m256i high) {
    // Each step takes the minimum with a swapped copy: the 128-bit halves, then the 64-bit pairs,
    // then neighbouring lanes. After that every lane holds the smallest of the 16 values.
    __m256i least = _mm256_min_epu32(low, high);
    least = _mm256_min_epu32(least, _mm256_permute2x128_si256(least, least, 1));
    least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, 0x4E));
    least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, 0xB1));
    // One bit per lane that equals the minimum, `high` in bits 8 to 15. At least one bit is set,
    // which __builtin_ctz needs, and its lowest set bit is the first position.
    const unsigned lanes =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(low, least)))) |
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(high, least)))) << 8;
    return static_cast<unsigned>(__builtin_ctz(lanes));
}

__attribute__((target("avx2"))) LeastReliable least_reliable_avx2(const float* soft) {
    const __m256i magnitude = _mm256_set1_epi32(INT32_MAX);
    __m256i low = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(soft)), magnitude);
    __m256i high = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(soft + 8)), magnitude);
    const unsigned least = avx2_first_least(low, high);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Setting all bits makes the found lane FFFFFFFFh, above any magnitude with its sign cleared,
    // so the second search passes over it.
    low = _mm256_or_si256(low, _mm256_cmpeq_epi32(lane, _mm256_set1_epi32(static_cast<int>(least))));
    // For least = 10 this marks lane 2 of `high`, and the line before matches nothing; for least =
    // 3 the value is -5 and no lane here matches.
    high = _mm256_or_si256(high, _mm256_cmpeq_epi32(lane, _mm256_set1_epi32(static_cast<int>(least) - 8)));
    return {least, avx2_first_least(low, high)};
}

__attribute__((target("avx512f"))) LeastReliable least_reliable_avx512(const float* soft) {
    __m512i bits = _mm512_and_si512(_mm512_loadu_si512(soft), _mm512_set1_epi32(INT32_MAX));
    const unsigned least = static_cast<unsigned>(
        __builtin_ctz(_mm512_cmpeq_epi32_mask(bits, _mm512_set1_epi32(static_cast<int>(_mm512_reduce_min_epu32(bits))))));
    // All ones is the largest unsigned value, so the same search now finds the second position.
    // The minimum must stay an unsigned one: as signed, -1 would win.
    bits = _mm512_mask_mov_epi32(bits, static_cast<__mmask16>(1u << least), _mm512_set1_epi32(-1));
    const unsigned second = static_cast<unsigned>(
        __builtin_ctz(_mm512_cmpeq_epi32_mask(bits, _mm512_set1_epi32(static_cast<int>(_mm512_reduce_min_epu32(bits))))));
    return {least, second};
}

}  // namespace

const char* vector_path_name(VectorPath path) {
    switch (path) {
    case VectorPath::AVX512: return "avx512";
    case VectorPath::AVX2: return "avx2";
    default: return "plain";
    }
}

bool runs_here(VectorPath path) {
    // Needed for the checks below to work even when called before the program's constructors have
    // run.
    __builtin_cpu_init();
    switch (path) {
    case VectorPath::AVX512: return __builtin_cpu_supports("avx512f");
    case VectorPath::AVX2: return __builtin_cpu_supports("avx2");
    default: return true;
    }
}

VectorPath fastest_path_here() {
    if (runs_here(VectorPath::AVX512)) return VectorPath::AVX512;
    return runs_here(VectorPath::AVX2) ? VectorPath::AVX2 : VectorPath::PLAIN;
}

// The path is not checked here: it must be one for which runs_here is true, or the processor meets
// instructions it does not have.
LeastReliable least_reliable(const float* soft, VectorPath path) {
    return path == VectorPath::AVX512 ? least_reliable_avx512(soft)
           : path == VectorPath::AVX2 ? least_reliable_avx2(soft)
                                      : least_reliable_plain(soft);
}

LeastReliable least_reliable(const float* soft) {
    // The choice is made once, at the first call, and the language makes that safe between
    // threads; later calls go straight through the pointer.
    static LeastReliable (*const fastest)(const float*) = [] {
        const VectorPath path = fastest_path_here();
        return path == VectorPath::AVX512 ? least_reliable_avx512
               : path == VectorPath::AVX2 ? least_reliable_avx2
                                          : least_reliable_plain;
    }();
    return fastest(soft);
}

CorrelationSearch::CorrelationSearch(const CodeTables& tables) : CorrelationSearch(tables, fastest_path_here()) {}

CorrelationSearch::CorrelationSearch(const CodeTables& tables, VectorPath path) {
    // The parity byte is the upper half of the 16-bit codeword.
    for (unsigned data = 0; data < 256; ++data) parity[data] = static_cast<uint8_t>(tables.codeword[data] >> 8);
    // INT32_MIN has just the sign bit set, so XOR with it negates a float and XOR with 0 leaves it
    // alone. For m = 5, bits 0 and 2 are negated.
    for (unsigned m = 0; m < 16; ++m)
        for (unsigned i = 0; i < 4; ++i) sign_of_bit[i][m] = (m >> i & 1) ? INT32_MIN : 0;
    // Lays out candidates 0 to 127 by row and lane for the vector paths. Row 2, lane 5 is 37
    // (25h), and its complement is 218 (DAh).
    for (unsigned v = 0; v < 8; ++v)
        for (unsigned a = 0; a < 16; ++a) {
            low_parity[v][a] = parity[16 * v + a] & 15;
            high_parity[v][a] = parity[16 * v + a] >> 4;
            lower_member[v][a] = static_cast<int32_t>(16 * v + a);
            upper_member[v][a] = static_cast<int32_t>((16 * v + a) ^ 0xFF);
        }
    // The searches read one parity byte for a candidate and its complement. In a linear code the
    // two parities differ by that of FFh, so it must be 0 or half the candidates would be scored
    // wrongly.
    if (parity[0xFF] != 0) throw std::logic_error("the code's FFh has a parity byte other than 0");
    best_ = path == VectorPath::AVX512 ? best_avx512 : path == VectorPath::AVX2 ? best_avx2 : best_plain;
}

}  // namespace lab
