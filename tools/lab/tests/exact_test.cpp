// The exact figures against what can be worked out without them: the
// code's rows as the generator matrix gives them, the counts every
// distance-5 code must show, the leading terms as p -> 0, and p = 0, 1/2, 1.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>

#include "CODE/code.h"
#include "code_tables.h"
#include "exact.h"
#include "tables_fixture.h"

namespace {

struct ExactFixture : testing::Test {
    static void SetUpTestSuite() {
        code = new lab::MeasuredCode(program_code());
        tables = code->tables;
        ASSERT_EQ(lab::first_disagreement(tables, [](uint16_t word) { return DECODEBYTE(word); }), -1);
        decoders = new lab::DecoderSet(*code);
        lab::enumerate_exact(*code, *decoders, exact);
    }
    static void TearDownTestSuite() {
        delete decoders;
        delete code;
    }
    static lab::MeasuredCode* code;
    static lab::CodeTables tables;
    static lab::DecoderSet* decoders;
    static lab::ExactTables exact;
    static const lab::DecoderOutcome& program() { return exact.by_decoder[lab::PROGRAM]; }
    static const lab::DecoderOutcome& complete() { return exact.by_decoder[lab::COMPLETE]; }
    static lab::ExactRates uncoded(double p) { return lab::decoder_rates(exact.by_decoder[lab::UNCODED], p); }
};
lab::MeasuredCode* ExactFixture::code;
lab::CodeTables ExactFixture::tables;
lab::DecoderSet* ExactFixture::decoders;
lab::ExactTables ExactFixture::exact;

double choose(unsigned n, unsigned k) {
    double value = 1;
    for (unsigned i = 1; i <= k; ++i) value = value * (n - k + i) / i;
    return value;
}

TEST_F(ExactFixture, WeightDistributionIsTheGeneratorMatrixCodes) {
    // Parity bytes of the data bytes 80h, 40h, ..., 01h.
    const uint8_t parity_of_bit[8] = {0x8B, 0xC5, 0xE2, 0x71, 0xB8, 0x5C, 0x2E, 0x17};
    uint32_t weights[17] = {};
    for (unsigned data = 0; data < 256; ++data) {
        uint8_t parity = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (data & (0x80u >> bit)) parity ^= parity_of_bit[bit];
        ++weights[__builtin_popcount(data) + __builtin_popcount(parity)];
    }
    for (unsigned w = 0; w <= 16; ++w) EXPECT_EQ(exact.codewords_of_weight[w], weights[w]) << "weight " << w;
    EXPECT_EQ(exact.codewords_of_weight[5], 24u);
    for (unsigned w = 1; w < 5; ++w) EXPECT_EQ(exact.codewords_of_weight[w], 0u);
}

TEST_F(ExactFixture, CosetLeadersAndTheProgramDecodersListedSyndromes) {
    // Distance 5: every pattern of at most two bits leads a coset of its own.
    EXPECT_EQ(exact.cosets_of_leader_weight[0], 1u);
    EXPECT_EQ(exact.cosets_of_leader_weight[1], 16u);
    EXPECT_EQ(exact.cosets_of_leader_weight[2], 120u);
    uint32_t total = 0;
    for (unsigned w = 0; w <= 16; ++w) total += exact.cosets_of_leader_weight[w];
    EXPECT_EQ(total, 256u);
    EXPECT_EQ(exact.listed_syndromes, 137u);

    uint64_t detected = 0, corrected_or_miscorrected = 0;
    for (unsigned w = 0; w <= 16; ++w) {
        const lab::WeightOutcome& row = program().by_weight[w];
        EXPECT_EQ(row.patterns, choose(16, w)) << "weight " << w;
        EXPECT_EQ(row.corrected + row.detected + row.miscorrected + row.undetected, row.patterns);
        EXPECT_EQ(row.corrected, w <= 2 ? row.patterns : 0u) << "weight " << w;
        EXPECT_LE(row.detected_right_data, row.detected);
        detected += row.detected;
        corrected_or_miscorrected += row.corrected + row.miscorrected + row.undetected;
        // A complete decoder never leaves a word as received.
        EXPECT_EQ(complete().by_weight[w].detected, 0u);
        EXPECT_EQ(complete().by_weight[w].corrected, w <= 2 ? row.patterns : w == 3 ? 118u : w == 4 ? 1u : 0u);
    }
    // 119 unlisted syndromes of 256 words each; 137 listed ones.
    EXPECT_EQ(detected, 119u * 256);
    EXPECT_EQ(corrected_or_miscorrected, 137u * 256);
}

// A decoder that treats one codeword's neighbours apart.
class FavoursOneCodeword : public lab::WordDecoder {
public:
    explicit FavoursOneCodeword(const lab::WordDecoder& program) : program_(program) {}
    lab::DecodedWord decode(const lab::ReceivedWord& received) const override {
        lab::DecodedWord decoded = program_.decode(received);
        if (decoded.data == 0x41) decoded = {static_cast<uint16_t>(received.hard), static_cast<uint8_t>(received.hard), true};
        return decoded;
    }

private:
    const lab::WordDecoder& program_;
};

TEST_F(ExactFixture, OutcomeDoesNotDependOnTheCodewordAndTheCheckCanFail) {
    EXPECT_TRUE(lab::outcome_same_for_every_codeword(*code, (*decoders)[lab::PROGRAM]));
    EXPECT_TRUE(lab::outcome_same_for_every_codeword(*code, (*decoders)[lab::COMPLETE], 3));
    EXPECT_FALSE(lab::outcome_same_for_every_codeword(*code, FavoursOneCodeword((*decoders)[lab::PROGRAM])));
    EXPECT_FALSE(lab::outcome_same_for_every_codeword(*code, FavoursOneCodeword((*decoders)[lab::PROGRAM]), 4));
}

class ExactRates : public ExactFixture, public testing::WithParamInterface<double> {};

TEST_P(ExactRates, PartsAddUpAndStayInOrder) {
    const double p = GetParam();
    for (const lab::DecoderOutcome* outcome : {&program(), &complete()}) {
        lab::ExactRates r = lab::decoder_rates(*outcome, p);
        EXPECT_NEAR(r.detected + r.miscorrected + r.undetected, r.word, 1e-15 + 1e-12 * r.word);
        EXPECT_NEAR(r.detected_byte + r.miscorrected + r.undetected, r.byte, 1e-15 + 1e-12 * r.byte);
        EXPECT_LE(r.byte, r.word * (1 + 1e-12));
        EXPECT_LE(r.bit, r.byte * (1 + 1e-12));  // at most one wrong bit in eight per wrong byte, at least
        EXPECT_GE(r.bit * 8, r.byte * (1 - 1e-12));
    }
    lab::RateRange range = lab::complete_bit_error_range(*code, p);
    double chosen = lab::decoder_rates(complete(), p).bit;
    EXPECT_LE(range.low, chosen * (1 + 1e-12));
    EXPECT_GE(range.high, chosen * (1 - 1e-12));
}
INSTANTIATE_TEST_SUITE_P(FlipProbabilities, ExactRates, testing::Values(1e-9, 1e-4, 1e-2, 0.1, 0.3, 0.5, 0.9));

TEST_F(ExactFixture, LeadingTermsAsPGoesToZero) {
    // Every error of three bits defeats the program's decoder; the
    // complete decoder corrects 118 of them, the leaders its tie rule picks.
    const double p = 1e-7;
    lab::ExactRates by_program = lab::decoder_rates(program(), p);
    lab::ExactRates by_complete = lab::decoder_rates(complete(), p);
    EXPECT_NEAR(by_program.word / (p * p * p), 560.0, 560.0 * 1e-4);
    EXPECT_NEAR(by_complete.word / (p * p * p), 560.0 - 118.0, 1e-4 * 442);
    // Uncoded: 8 bits, so 1 - (1-p)^8, 8p to first order.
    EXPECT_NEAR(uncoded(p).word / p, 8.0, 1e-5);
    EXPECT_NEAR(uncoded(0.1).word, 1 - pow(0.9, 8), 1e-15);
    EXPECT_DOUBLE_EQ(uncoded(p).bit, p);
}

TEST_F(ExactFixture, EndsOfTheRange) {
    // p = 1/2: the word received is uniform whatever was sent.
    for (const lab::DecoderOutcome* outcome : {&program(), &complete()})
        EXPECT_DOUBLE_EQ(lab::decoder_rates(*outcome, 0.5).bit, 0.5);
    EXPECT_DOUBLE_EQ(lab::decoder_rates(program(), 0.5).word, 1.0 - 137.0 / 65536);
    EXPECT_DOUBLE_EQ(lab::decoder_rates(complete(), 0.5).word, 1.0 - 256.0 / 65536);
    lab::RateRange half = lab::complete_bit_error_range(*code, 0.5);
    EXPECT_DOUBLE_EQ(half.low, 0.5);
    EXPECT_DOUBLE_EQ(half.high, 0.5);
    EXPECT_DOUBLE_EQ(uncoded(0.5).word, 1.0 - 1.0 / 256);

    lab::ExactRates none = lab::decoder_rates(program(), 0.0);
    EXPECT_EQ(none.word, 0.0);
    EXPECT_EQ(none.bit, 0.0);
    // p = 1: every bit flipped, FFFFh; the program leaves it as received.
    lab::ExactRates all = lab::decoder_rates(program(), 1.0);
    EXPECT_EQ(all.detected, 1.0);
    EXPECT_EQ(all.bit, 1.0);
    EXPECT_EQ(uncoded(1.0).word, 1.0);
    EXPECT_EQ(uncoded(0.0).word, 0.0);
}

// Every error pattern sent on a codeword through the core's own encoder
// and decoder, the outcome told from the words alone: left as received
// where GETSYNDANT finds no pattern, undetected where the word received is
// another codeword (syndrome 0). The nearest codeword by a search over all
// 256, of tied ones the one whose error pattern is the highest value.
TEST_F(ExactFixture, OutcomesByWeightEqualACountThroughTheCore) {
    struct Counts {
        uint32_t patterns = 0, corrected = 0, detected = 0, miscorrected = 0, undetected = 0;
    };
    Counts by_program[17], by_nearest[17];
    Codeword codewords[256];
    for (unsigned data = 0; data < 256; ++data) codewords[data] = ENCODEBYTE(MATCODE, static_cast<uint8_t>(data));
    const Codeword sent = codewords[0xA7];
    for (uint32_t error = 0; error < 65536; ++error) {
        const unsigned w = __builtin_popcount(error);
        const uint16_t received = static_cast<uint16_t>(sent ^ error);
        const bool codeword_received = GETSYND(received) == 0;
        Counts& program = by_program[w];
        ++program.patterns;
        const uint16_t decoded = DECODEBYTE(received);
        if (decoded == sent) ++program.corrected;
        else if (GETSYNDANT(GETSYND(received)) == SYNDROME_NOT_FOUND) ++program.detected;
        else if (codeword_received) ++program.undetected;
        else ++program.miscorrected;

        unsigned best = 0;
        for (unsigned c = 1; c < 256; ++c) {
            const unsigned distance = __builtin_popcount(codewords[c] ^ received);
            const unsigned best_distance = __builtin_popcount(codewords[best] ^ received);
            if (distance < best_distance ||
                (distance == best_distance && (codewords[c] ^ received) > (codewords[best] ^ received)))
                best = c;
        }
        Counts& nearest = by_nearest[w];
        ++nearest.patterns;
        if (codewords[best] == sent) ++nearest.corrected;
        else if (codeword_received) ++nearest.undetected;
        else ++nearest.miscorrected;
    }
    for (unsigned w = 0; w <= 16; ++w) {
        const lab::WeightOutcome& p = program().by_weight[w];
        const lab::WeightOutcome& c = complete().by_weight[w];
        EXPECT_EQ(p.patterns, by_program[w].patterns) << "weight " << w;
        EXPECT_EQ(p.corrected, by_program[w].corrected) << "weight " << w;
        EXPECT_EQ(p.detected, by_program[w].detected) << "weight " << w;
        EXPECT_EQ(p.miscorrected, by_program[w].miscorrected) << "weight " << w;
        EXPECT_EQ(p.undetected, by_program[w].undetected) << "weight " << w;
        EXPECT_EQ(c.corrected, by_nearest[w].corrected) << "weight " << w;
        EXPECT_EQ(c.detected, 0u) << "weight " << w;
        EXPECT_EQ(c.miscorrected, by_nearest[w].miscorrected) << "weight " << w;
        EXPECT_EQ(c.undetected, by_nearest[w].undetected) << "weight " << w;
        // Undetected: the flips are a codeword of weight w.
        EXPECT_EQ(p.undetected, w == 0 ? 0u : exact.codewords_of_weight[w]) << "weight " << w;
    }
    EXPECT_EQ(program().by_weight[5].miscorrected, 2424u);
    EXPECT_EQ(program().by_weight[5].undetected, 24u);
}

// The weight-3 cosets by a count of their least-weight words: every one
// has 2 to 4 of them, so none of the 118 three-bit errors the complete
// decoder corrects is the unique nearest pattern of its coset.
TEST_F(ExactFixture, EveryWeightThreeCosetHasTiedLeaders) {
    unsigned least_weight[256], leaders[256];
    for (unsigned s = 0; s < 256; ++s) least_weight[s] = 17, leaders[s] = 0;
    for (uint32_t word = 0; word < 65536; ++word) {
        const uint8_t s = GETSYND(static_cast<uint16_t>(word));
        const unsigned w = __builtin_popcount(word);
        if (w < least_weight[s]) least_weight[s] = w, leaders[s] = 0;
        if (w == least_weight[s]) ++leaders[s];
    }
    unsigned cosets = 0, fewest = 99, most = 0, three_bit_leaders = 0;
    for (unsigned s = 0; s < 256; ++s) {
        if (least_weight[s] != 3) continue;
        ++cosets;
        three_bit_leaders += leaders[s];
        fewest = std::min(fewest, leaders[s]);
        most = std::max(most, leaders[s]);
    }
    EXPECT_EQ(cosets, 118u);
    EXPECT_EQ(fewest, 2u);
    EXPECT_EQ(most, 4u);
    EXPECT_EQ(three_bit_leaders, 320u);  // the three-bit errors the program detects
    EXPECT_EQ(complete().by_weight[3].corrected, cosets);
}

TEST(HardDecisions, FlipProbabilityOfBpskOverAwgn) {
    struct Case {
        double ebn0_db, rate, flip;
    };
    // Q(sqrt(2 R Eb/N0)): Q(1) at 0 dB and R = 1/2, Q(sqrt 2) at 0 dB bare.
    const Case cases[] = {{0.0, 0.5, 0.15865525393145707}, {0.0, 1.0, 0.07864960352514258},
                          {10.0, 0.5, 7.827011290012744e-4}, {10.0, 1.0, 3.872108215522048e-6}};
    for (const Case& c : cases)
        EXPECT_NEAR(lab::hard_decision_flip(c.ebn0_db, c.rate), c.flip, c.flip * 1e-8) << c.ebn0_db << " dB";
}

}  // namespace
