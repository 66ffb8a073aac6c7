// The decoders against what each one must do, worked out here the long
// way: maximum likelihood as the largest correlation over all 256
// codewords, Chase-2 from its definition, the hard decoders and the bare
// bits by their tables; and the table of decoders as the rest of the lab
// relies on it.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <memory>

#include "bpsk_modem.h"
#include "channel.h"
#include "code_tables.h"
#include "decoders.h"
#include "tables_fixture.h"
#include "tools/common/random_streams.h"

namespace {

struct Decoders : testing::Test {
    static void SetUpTestSuite() {
        code.reset(new lab::MeasuredCode(program_code()));
        tables = code->tables;
        set.reset(new lab::DecoderSet(*code));
    }
    static void TearDownTestSuite() {
        set.reset();
        code.reset();
    }
    static inline std::unique_ptr<lab::MeasuredCode> code;
    static lab::CodeTables tables;
    static std::unique_ptr<lab::DecoderSet> set;
};
lab::CodeTables Decoders::tables;
std::unique_ptr<lab::DecoderSet> Decoders::set;

double correlation(uint16_t codeword, const float* soft) {
    double sum = 0;
    for (unsigned i = 0; i < 16; ++i) sum += (codeword >> i & 1) ? -soft[i] : soft[i];
    return sum;
}

// Received words of BPSK at several Eb/N0, some of them ties built on purpose.
struct Word {
    float soft[16];
    uint32_t hard;
};
std::vector<Word> received_words(const lab::CodeTables& tables) {
    std::vector<Word> words;
    random_streams::RandomBits random(8, 0, 0, 0);
    for (double ebn0_db : {-2.0, 1.0, 4.0, 8.0})
        for (unsigned k = 0; k < 3000; ++k) {
            Word word;
            word.hard = lab::send_bpsk(tables.codeword[random.below(256)], 16, lab::noise_sigma(ebn0_db, 0.5),
                                       lab::normal_noise(), random, word.soft);
            words.push_back(word);
        }
    Word zero{};  // every correlation 0: the lowest data byte
    words.push_back(zero);
    return words;
}

TEST_F(Decoders, TheCodeIsLinearSoCorrelationsAreOneTransform) {
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ(tables.codeword[a ^ b], tables.codeword[a] ^ tables.codeword[b]) << a << " " << b;
}

TEST_F(Decoders, MaximumLikelihoodIsTheLargestCorrelationOverAllCodewords) {
    const lab::WordDecoder& ml = (*set)[lab::MAXIMUM_LIKELIHOOD];
    for (const Word& word : received_words(tables)) {
        // The long way, in double: of equal correlations the lowest byte.
        unsigned best = 0;
        for (unsigned data = 1; data < 256; ++data)
            if (correlation(tables.codeword[data], word.soft) > correlation(tables.codeword[best], word.soft) + 1e-5)
                best = data;
        lab::DecodedWord decoded = ml.decode({word.hard, word.soft});
        // Float sums may part from double ones by a rounding: equal up to it.
        EXPECT_NEAR(correlation(decoded.codeword, word.soft), correlation(tables.codeword[best], word.soft), 1e-4);
        EXPECT_EQ(decoded.codeword, tables.codeword[decoded.data]);
        EXPECT_FALSE(decoded.left_as_received);
    }
    Word zero{};
    EXPECT_EQ(ml.decode({0, zero.soft}).data, 0);
}

TEST_F(Decoders, ChaseTwoTriesTheTwoLeastReliablePositions) {
    const lab::WordDecoder& chase = (*set)[lab::CHASE2];
    unsigned found_beyond_hard = 0;
    for (const Word& word : received_words(tables)) {
        // Its definition: the two positions of least |r|, every choice of
        // flips on them, each through the syndrome decoder; the best
        // correlation among the codewords found.
        unsigned order[16];
        for (unsigned i = 0; i < 16; ++i) order[i] = i;
        std::stable_sort(order, order + 16, [&](unsigned a, unsigned b) { return fabsf(word.soft[a]) < fabsf(word.soft[b]); });
        bool any = false;
        uint16_t best = 0;
        for (unsigned flips = 0; flips < 4; ++flips) {
            uint16_t trial = static_cast<uint16_t>(word.hard ^ ((flips & 1) << order[0]) ^ ((flips >> 1) << order[1]));
            uint8_t syndrome = lab::syndrome_of(tables, trial);
            if (!tables.program_lists[syndrome]) continue;
            uint16_t codeword = lab::program_corrected(tables, trial, syndrome);
            if (!any || correlation(codeword, word.soft) > correlation(best, word.soft) + 1e-6) best = codeword;
            any = true;
        }
        lab::DecodedWord decoded = chase.decode({word.hard, word.soft});
        EXPECT_EQ(decoded.left_as_received, !any);
        if (any) EXPECT_NEAR(correlation(decoded.codeword, word.soft), correlation(best, word.soft), 1e-4);
        else EXPECT_EQ(decoded.codeword, word.hard);
        if (any && tables.program_lists[lab::syndrome_of(tables, static_cast<uint16_t>(word.hard))] == false)
            ++found_beyond_hard;
    }
    EXPECT_GT(found_beyond_hard, 100u);  // it finds codewords the syndrome decoder alone would not
}

TEST_F(Decoders, HardDecodersAreTheirTablesAndTheBareBitsAsTheyCome) {
    for (uint32_t word = 0; word < 65536; ++word) {
        const uint8_t syndrome = lab::syndrome_of(tables, static_cast<uint16_t>(word));
        lab::DecodedWord program = (*set)[lab::PROGRAM].decode({word, nullptr});
        ASSERT_EQ(program.codeword, lab::program_decode(tables, static_cast<uint16_t>(word)));
        ASSERT_EQ(program.left_as_received, !tables.program_lists[syndrome]);
        lab::DecodedWord complete = (*set)[lab::COMPLETE].decode({word, nullptr});
        ASSERT_EQ(complete.codeword, lab::complete_decode(tables, static_cast<uint16_t>(word)));
        ASSERT_FALSE(complete.left_as_received);
        ASSERT_EQ(program.data, program.codeword & 0xFF);
    }
    for (uint32_t byte = 0; byte < 256; ++byte) EXPECT_EQ((*set)[lab::UNCODED].decode({byte, nullptr}).data, byte);
}

TEST_F(Decoders, NamesAndWhatEachChannelMeasures) {
    const char* names[] = {"program", "complete", "ml", "chase2", "uncoded"};
    for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) EXPECT_STREQ(lab::DECODERS[d].name, names[d]);
    EXPECT_EQ(lab::decoders_over(lab::ChannelKind::AWGN), 0x1Fu);
    EXPECT_EQ(lab::decoders_over(lab::ChannelKind::BSC), 1u << lab::PROGRAM | 1u << lab::COMPLETE | 1u << lab::UNCODED);
    EXPECT_EQ(lab::bits_read(*code, lab::UNCODED), 8u);
    EXPECT_EQ(lab::bits_read(*code, lab::CHASE2), 16u);
}

}  // namespace
