// The soft searches on each instruction set this processor runs, forced
// one at a time: the correlation search against the sum as soft_search.h
// defines it, worked out here, the same byte on random words of BPSK, on
// words of few distinct values (many exact ties, zeros of both signs) and
// on ties made by hand; the least reliable positions against a stable
// sort of |r_i|. Paths the processor lacks are skipped, and say so.
#include "soft_search.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "bpsk_modem.h"
#include "channel.h"
#include "code_tables.h"
#include "tools/common/random_streams.h"

namespace {

struct SoftSearch : testing::TestWithParam<lab::VectorPath> {
    static void SetUpTestSuite() { lab::build_code_tables(tables); }
    static inline lab::CodeTables tables;
};

// soft_search.h's rule worked out over all 256 codewords: each byte's
// sums (D0 + D1) and (P0 + P1), each table entry left to right; of a byte
// and its complement the one of data sum >= 0 (the lower at 0), with
// |D| + P; of equal correlations the lowest byte.
uint8_t defined_best(const lab::CodeTables& tables, const float* soft) {
    auto nibble_sum = [&](unsigned first, unsigned bits) {
        float sum = (bits & 1) ? -soft[first] : soft[first];
        for (unsigned i = 1; i < 4; ++i) sum = sum + ((bits >> i & 1) ? -soft[first + i] : soft[first + i]);
        return sum;
    };
    unsigned best = 256;
    float best_value = 0;
    for (unsigned data = 0; data < 256; ++data) {
        const unsigned word = tables.codeword[data];
        const float data_sum = nibble_sum(0, word & 15) + nibble_sum(4, word >> 4 & 15);
        if (data_sum < 0 || (data_sum == 0 && data >= 128)) continue;  // its complement counts
        const float value = fabsf(data_sum) + (nibble_sum(8, word >> 8 & 15) + nibble_sum(12, word >> 12));
        if (best == 256 || value > best_value || (value == best_value && data < best)) best = data, best_value = value;
    }
    return static_cast<uint8_t>(best);
}

struct Word {
    float soft[16];
};

std::vector<Word> random_words(const lab::CodeTables& tables) {
    std::vector<Word> words;
    random_streams::RandomBits random(5, 6, 7, 8);
    for (double ebn0_db : {-4.0, 0.0, 3.0, 6.0, 10.0})
        for (unsigned k = 0; k < 20000; ++k) {
            Word word;
            lab::send_bpsk(tables.codeword[random.below(256)], 16, lab::noise_sigma(ebn0_db, 0.5), lab::normal_noise(),
                           random, word.soft);
            words.push_back(word);
        }
    // Few distinct values: correlations equal over many codewords at once;
    // and values of far apart sizes, whose sums round by the order of adding.
    const float few[] = {-1.0f, -0.5f, -0.0f, 0.0f, 0.5f, 1.0f, 0.25f};
    const float far_apart[] = {0x1p24f, -0x1p24f, 1.0f, -1.0f, 3.0f, 0x1.8p-1f, -0x1p23f};
    for (const float* values : {few, far_apart})
        for (unsigned k = 0; k < 50000; ++k) {
            Word word;
            for (float& value : word.soft) value = values[random.below(7)];
            words.push_back(word);
        }
    return words;
}

// Ties placed on purpose: the lowest byte must win wherever it sits.
std::vector<Word> tied_words(const lab::CodeTables& tables) {
    std::vector<Word> words;
    words.push_back(Word{});  // every correlation 0
    Word negative_zeros;
    for (float& value : negative_zeros.soft) value = -0.0f;
    words.push_back(negative_zeros);
    // Data bits 0: d and d ^ FFh (the same parity) tie for every d.
    for (unsigned data : {0x00u, 0x01u, 0x7Fu, 0x80u, 0xC3u, 0xFEu, 0xFFu}) {
        Word word{};
        for (unsigned i = 8; i < 16; ++i) word.soft[i] = (tables.codeword[data] >> i & 1) ? -1.0f : 1.0f;
        words.push_back(word);
    }
    // Halfway between two codewords: +-1 where they agree, 0 where they differ.
    for (unsigned a : {0x00u, 0x05u, 0x3Cu, 0x81u, 0xF0u})
        for (unsigned b : {0x01u, 0x10u, 0x7Eu, 0x80u, 0xFFu}) {
            if (a == b) continue;
            Word word;
            for (unsigned i = 0; i < 16; ++i) {
                const unsigned bit_a = tables.codeword[a] >> i & 1, bit_b = tables.codeword[b] >> i & 1;
                word.soft[i] = bit_a != bit_b ? 0.0f : bit_a ? -1.0f : 1.0f;
            }
            words.push_back(word);
        }
    return words;
}

TEST_P(SoftSearch, EveryPathFindsTheDefinedByteBitForBit) {
    const lab::VectorPath path = GetParam();
    if (!lab::runs_here(path)) GTEST_SKIP() << "this processor has no " << lab::vector_path_name(path);
    const lab::CorrelationSearch search(tables, path);
    for (const Word& word : random_words(tables)) ASSERT_EQ(search.best_data(word.soft), defined_best(tables, word.soft));
    for (const Word& word : tied_words(tables)) {
        std::string values;
        for (float value : word.soft) values += std::to_string(value) + " ";
        EXPECT_EQ(search.best_data(word.soft), defined_best(tables, word.soft)) << values;
    }
}

TEST_P(SoftSearch, TiesGoToTheLowestByte) {
    const lab::VectorPath path = GetParam();
    if (!lab::runs_here(path)) GTEST_SKIP() << "this processor has no " << lab::vector_path_name(path);
    const lab::CorrelationSearch search(tables, path);
    Word zero{};
    EXPECT_EQ(search.best_data(zero.soft), 0);
    // Only the parity bits speak, for FEh's parity byte: FEh and 01h tie.
    Word parity_only{};
    for (unsigned i = 8; i < 16; ++i) parity_only.soft[i] = (tables.codeword[0xFE] >> i & 1) ? -1.0f : 1.0f;
    EXPECT_EQ(search.best_data(parity_only.soft), 0x01);
}

TEST_P(SoftSearch, TheLeastReliablePositionsLowerFirstOfEqualOnes) {
    const lab::VectorPath path = GetParam();
    if (!lab::runs_here(path)) GTEST_SKIP() << "this processor has no " << lab::vector_path_name(path);
    std::vector<Word> words = random_words(tables);
    for (const Word& word : tied_words(tables)) words.push_back(word);
    for (const Word& word : words) {
        unsigned order[16];
        for (unsigned i = 0; i < 16; ++i) order[i] = i;
        std::stable_sort(order, order + 16,
                         [&](unsigned a, unsigned b) { return fabsf(word.soft[a]) < fabsf(word.soft[b]); });
        const lab::LeastReliable found = lab::least_reliable(word.soft, path);
        ASSERT_EQ(found.least, order[0]);
        ASSERT_EQ(found.second, order[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SoftSearch,
                         testing::Values(lab::VectorPath::PLAIN, lab::VectorPath::AVX2, lab::VectorPath::AVX512),
                         [](const testing::TestParamInfo<lab::VectorPath>& info) {
                             return std::string(lab::vector_path_name(info.param));
                         });

TEST(SoftSearchPaths, TheFastestPathRunsHere) {
    EXPECT_TRUE(lab::runs_here(lab::VectorPath::PLAIN));
    EXPECT_TRUE(lab::runs_here(lab::fastest_path_here()));
}

}  // namespace
