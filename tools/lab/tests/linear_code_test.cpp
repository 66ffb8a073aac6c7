// Any small linear code against what can be known without the engine: the
// core's own decoder on the program's code, word by word; today's exact
// figures of the lab for that code; the published weight and coset-leader
// distributions of the named codes; a nearest-codeword search over all
// codewords for the exact counts and the soft decoders; the rates of the
// perfect codes in closed form; Monte Carlo over the BSC against the exact
// rates; and the error of every kind of bad ROWS.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <memory>
#include <vector>

#include "CODE/code.h"
#include "bpsk_modem.h"
#include "channel.h"
#include "code_tables.h"
#include "decoders.h"
#include "exact.h"
#include "linear_code_lab.h"
#include "tools/common/random_streams.h"

namespace {

// EXPECT rather than ASSERT, because ASSERT returns without a value and so only compiles in a void
// function. An unknown name therefore fails the test but does not stop it, and the caller goes on
// with the code as the lookup left it.
codes::LinearCode named(const char* name) {
    codes::LinearCode code;
    EXPECT_TRUE(codes::named_code(name, code)) << name;
    return code;
}

// Length 0 takes the length from the widest row, so "31,52,64,78" gives 7. A nonzero length is
// needed for a code whose top positions are zero in all the rows.
codes::LinearCode from_rows(const char* rows, unsigned length = 0) {
    codes::LinearCode code;
    EXPECT_EQ(codes::parse_code_rows(rows, length, code), "") << rows;
    return code;
}

// Needs k <= n, since n - k is unsigned. Multiplying before dividing keeps each step a whole
// number: choose(24, 4) goes 21, 231, 1771, 10626. At these sizes a double holds them exactly, so
// callers may compare the result with integer counts by EXPECT_EQ. With k = 0 the loop is skipped
// and the result is 1.
double choose(unsigned n, unsigned k) {
    double value = 1;
    for (unsigned i = 1; i <= k; ++i) value = value * (n - k + i) / i;
    return value;
}

TEST(LinearCodeRows, BadRowsNameWhatIsWrong) {
    struct Case {
        const char* rows;
        unsigned length;
        const char* error;
    };
    // Rows are counted from 1 in the messages, and an empty row keeps its number. The dependent
    // rows can be checked by hand: 31 ^ 52 = 63, and 31 ^ 52 ^ 64 = 07. The row 0x123456789 has 33
    // bits, more than a uint32_t holds, yet its true width must be reported.
    const Case cases[] = {
        {"", 0, "no generator rows: give them in hexadecimal, separated by commas"},
        {"  ", 7, "no generator rows: give them in hexadecimal, separated by commas"},
        {"31,,64", 0, "row 2 is empty"},
        {"31,52,", 0, "row 3 is empty"},
        {"31,5g", 0, "row 2 (\"5g\") is not hexadecimal"},
        {"0x", 0, "row 1 (\"0x\") is not hexadecimal"},
        {"-7", 0, "row 1 (\"-7\") is not hexadecimal"},
        {"31,1ff", 8, "row 2 (1ff) is 9 bits wide, wider than the length 8"},
        {"1000000", 0, "row 1 (1000000) is 25 bits wide: a code has at most 24"},
        {"0x123456789", 0, "row 1 (0x123456789) is 33 bits wide: a code has at most 24"},
        {"7", 25, "the length 25 is over 24"},
        {"1", 1, "the length 1 is under 2"},
        {"1", 0, "the rows are 1 bit wide: give a length of at least 2"},
        {"1,2,4,8,10,20,40,80,100,200,400,800,1000", 0, "13 rows: a code has at most 12"},
        {"31,0,64", 0, "row 2 is zero: the rows must be independent"},
        {"31,31", 0, "row 2 equals row 1: the rows must be independent over GF(2)"},
        {"31,52,64,78,63", 0, "row 5 is the sum of rows 1 and 2: the rows must be independent over GF(2)"},
        {"31,52,64,78,0x7", 0, "row 5 is the sum of rows 1, 2 and 3: the rows must be independent over GF(2)"},
    };
    for (const Case& c : cases) {
        codes::LinearCode code;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(codes::parse_code_rows(c.rows, c.length, code), c.error) << "\"" << c.rows << "\" " << c.length;
    }
}

TEST(LinearCodeRows, GoodRowsGiveTheCode) {
    struct Case {
        const char* rows;
        unsigned length, expected_length;
        std::vector<uint32_t> expected_rows;
    };
    // Leading zeros do not widen a row: 000ffffff has nine digits but gives length 24, not 36.
    // With "7" and length 5 the code keeps two top positions that are zero in both of its
    // codewords.
    const Case cases[] = {
        {"31,52,64,78", 0, 7, {0x31, 0x52, 0x64, 0x78}},
        {" 0x31 , 0X52,64 ,78 ", 0, 7, {0x31, 0x52, 0x64, 0x78}},
        {"7", 5, 5, {7}},
        {"000ffffff", 0, 24, {0xFFFFFF}},
        {"1,2", 2, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        codes::LinearCode code;
        // ASSERT, because the fields of the code are only worth comparing after a parse without
        // error.
        ASSERT_EQ(codes::parse_code_rows(c.rows, c.length, code), "") << c.rows;
        EXPECT_EQ(code.length, c.expected_length) << c.rows;
        EXPECT_EQ(code.rows, c.expected_rows) << c.rows;
    }
    codes::LinearCode code;
    EXPECT_EQ(codes::code_from_text("golay-24-12", 0, code), "");
    EXPECT_EQ(code.name, "golay-24-12");
    // A named code brings its own length. Length 0 accepts it, and any other number must agree
    // with it or the call reports the conflict.
    EXPECT_EQ(codes::code_from_text("golay-24-12", 23, code), "the code golay-24-12 has length 24, not 23");
    EXPECT_EQ(codes::code_from_text("golay-25-12", 0, code),
              "'golay-25-12' is neither a code's name (--code list shows them) nor a row in hexadecimal");
    EXPECT_EQ(codes::code_from_text("7,zz", 0, code), "row 2 (\"zz\") is not hexadecimal");
}

// Published weight distributions (MacWilliams and Sloane, The Theory of
// Error-Correcting Codes, 1977: ch. 1 for Hamming, ch. 2 for the Golay
// codes, ch. 13 for RM(1, m)) and coset-leader distributions of the
// perfect and quasi-perfect codes among them.
TEST(LinearCodeNamed, LengthDimensionDistanceAndDistributions) {
    struct Case {
        const char* name;
        unsigned n, k, d;
        std::map<unsigned, uint32_t> weights;  // nonzero entries, or empty: not checked
        std::map<unsigned, uint32_t> leaders;  // coset leaders by weight, or empty
    };
    // The order must be that of NAMED_CODES, since the loops below pair the two by index. A full
    // leader map adds up to 2^(n-k), as 1 + 24 + 276 + 2024 + 1771 = 4096 for golay-24-12. The map
    // of "program" stops at weight 2 and covers 137 of its 256 cosets.
    const Case cases[] = {
        {"program", 16, 8, 5, {}, {{0, 1}, {1, 16}, {2, 120}}},
        {"hamming-7-4", 7, 4, 3, {{0, 1}, {3, 7}, {4, 7}, {7, 1}}, {{0, 1}, {1, 7}}},
        {"hamming-8-4", 8, 4, 4, {{0, 1}, {4, 14}, {8, 1}}, {{0, 1}, {1, 8}, {2, 7}}},
        {"golay-23-12", 23, 12, 7, {{0, 1}, {7, 253}, {8, 506}, {11, 1288}, {12, 1288}, {15, 506}, {16, 253}, {23, 1}},
         {{0, 1}, {1, 23}, {2, 253}, {3, 1771}}},
        {"golay-24-12", 24, 12, 8, {{0, 1}, {8, 759}, {12, 2576}, {16, 759}, {24, 1}},
         {{0, 1}, {1, 24}, {2, 276}, {3, 2024}, {4, 1771}}},
        {"reed-muller-1-4", 16, 5, 8, {{0, 1}, {8, 30}, {16, 1}}, {}},
        {"repetition-3", 3, 1, 3, {{0, 1}, {3, 1}}, {{0, 1}, {1, 3}}},
    };
    // These two ASSERTs guard the indexing below: with a different number of codes or summaries
    // the loops would run past the end of an array.
    ASSERT_EQ(codes::NAMED_CODE_COUNT, sizeof cases / sizeof cases[0]);
    const std::vector<codes::CodeSummary> summaries = codes::named_code_summaries();
    ASSERT_EQ(summaries.size(), codes::NAMED_CODE_COUNT);
    for (unsigned i = 0; i < codes::NAMED_CODE_COUNT; ++i) {
        EXPECT_STREQ(summaries[i].named->name, cases[i].name);
        EXPECT_EQ(summaries[i].length, cases[i].n);
        EXPECT_EQ(summaries[i].dimension, cases[i].k);
        EXPECT_EQ(summaries[i].distance, cases[i].d);
    }
    for (unsigned i = 0; i < codes::NAMED_CODE_COUNT; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(codes::NAMED_CODES[i].name, c.name);
        const codes::LinearCode code = named(c.name);
        const codes::LinearCodeTables tables(code);
        EXPECT_EQ(tables.length(), c.n);
        EXPECT_EQ(tables.dimension(), c.k);
        EXPECT_EQ(tables.distance(), c.d);
        // The distance is asked for twice, from the tables and from the free function, so that the
        // two cannot drift apart.
        EXPECT_EQ(codes::minimum_distance(code), c.d);
        if (!c.weights.empty())
            for (unsigned w = 0; w <= c.n; ++w)
                EXPECT_EQ(tables.weight_distribution()[w], c.weights.count(w) ? c.weights.at(w) : 0u) << "weight " << w;
        const lab::LinearExact exact = lab::enumerate_linear_exact(tables);
        uint32_t cosets = 0;
        for (unsigned w = 0; w <= c.n; ++w) {
            cosets += exact.cosets_of_leader_weight[w];
            // Two patterns of weight at most t = (d - 1) / 2 never share a coset: their sum would
            // be a codeword of weight at most 2t, which is below d. So each such pattern leads its
            // own coset, and the count is n choose w. For the program's code t = 2 and weight 2
            // gives 120.
            if (w <= (c.d - 1) / 2) EXPECT_EQ(exact.cosets_of_leader_weight[w], choose(c.n, w)) << "weight " << w;
        }
        // The cosets partition the 2^n words into classes of 2^k, so there are 2^(n-k) of them,
        // each counted once under the weight of its leader.
        EXPECT_EQ(cosets, 1u << (c.n - c.k));
        // Only the weights listed are compared. For a map that stops early, the sum above still
        // fixes how many cosets are left for the heavier leaders.
        for (const auto& entry : c.leaders) EXPECT_EQ(exact.cosets_of_leader_weight[entry.first], entry.second);
        // Every parity-check row is orthogonal to every generator row, and
        // the n - k rows are independent (each has its own redundancy bit).
        ASSERT_EQ(tables.parity_check_rows().size(), c.n - c.k);
        for (unsigned i2 = 0; i2 < c.n - c.k; ++i2) {
            EXPECT_TRUE((tables.parity_check_rows()[i2] >> tables.redundancy_positions()[i2]) & 1);
            for (uint32_t row : code.rows) EXPECT_EQ(__builtin_popcount(tables.parity_check_rows()[i2] & row) % 2, 0);
        }
        // The index in codewords() is the message itself, so message_of must give the index back.
        // ASSERT stops at the first bad word instead of printing up to 4096 failures.
        for (size_t m = 0; m < tables.codewords().size(); ++m) {
            ASSERT_EQ(tables.syndrome(tables.codewords()[m]), 0u) << m;
            ASSERT_EQ(tables.message_of(tables.codewords()[m]), m);
        }
    }
}

// The program's code: the engine against the core's functions.
struct ProgramCode : testing::Test {
    // Runs once, before the first test of the suite, and the tests share what it builds. They must
    // only read core and linear, or the result of one would depend on which ran before it.
    static void SetUpTestSuite() {
        lab::build_code_tables(core);
        linear.reset(new codes::LinearCodeTables(named("program")));
    }
    static void TearDownTestSuite() { linear.reset(); }
    static inline lab::CodeTables core;
    // Null until SetUpTestSuite has run, so it may be used only from inside the suite's tests.
    static inline std::unique_ptr<codes::LinearCodeTables> linear;
};

TEST_F(ProgramCode, EqualsTheCoresDecoderOnEveryWord) {
    const std::vector<unsigned> low_byte = {0, 1, 2, 3, 4, 5, 6, 7};
    // The message sits in the low byte of the codeword. The comparison with DECODEBYTE(w) & 0xFF
    // below rests on this.
    EXPECT_EQ(linear->information_positions(), low_byte);
    // The counter is wider than the 16-bit word: a uint16_t would wrap to 0 after 0xFFFF and never
    // reach an end of 65536.
    for (uint32_t word = 0; word < lab::WORDS; ++word) {
        const uint16_t w = static_cast<uint16_t>(word);
        ASSERT_EQ(linear->syndrome(word), GETSYND(w)) << word;
        const codes::LinearDecoded decoded = codes::decode_bounded(*linear, word);
        ASSERT_EQ(decoded.codeword, DECODEBYTE(w)) << word;
        ASSERT_EQ(decoded.message, DECODEBYTE(w) & 0xFFu) << word;
        // The bounded decoder must give up on exactly those words whose syndrome the core's table
        // does not hold.
        ASSERT_EQ(decoded.left_as_received, GETSYNDANT(GETSYND(w)) == SYNDROME_NOT_FOUND) << word;
        ASSERT_EQ(codes::decode_complete(*linear, word).codeword, lab::complete_decode(core, w)) << word;
    }
    for (uint32_t s = 0; s < lab::SYNDROMES; ++s) {
        const uint16_t entry = GETSYNDANT(static_cast<uint8_t>(s));
        EXPECT_EQ(linear->bounded_lists(s), entry != SYNDROME_NOT_FOUND) << s;
        // For an unlisted syndrome the entry is the marker SYNDROME_NOT_FOUND and not an error
        // pattern, so only listed entries can be compared with the leader. The next line covers
        // the unlisted ones through the lab's complete table.
        if (entry != SYNDROME_NOT_FOUND) EXPECT_EQ(linear->leader(s), entry) << s;
        EXPECT_EQ(linear->leader(s), core.complete_correction[s]) << s;
    }
    for (unsigned data = 0; data < 256; ++data) EXPECT_EQ(linear->encode(data), ENCODEBYTE(MATCODE, data));
}

// Counts must match exactly, while rates may differ by the few units in the last place that
// EXPECT_DOUBLE_EQ allows, as two separate functions compute them. A failed ASSERT here leaves
// only this helper, and the calling test goes on.
void expect_same_rows(const lab::LinearOutcome& linear, const lab::DecoderOutcome& lab_outcome) {
    ASSERT_EQ(linear.bits, lab_outcome.bits);
    for (unsigned w = 0; w <= linear.bits; ++w) {
        const lab::WeightOutcome &a = linear.by_weight[w], &b = lab_outcome.by_weight[w];
        EXPECT_EQ(a.patterns, b.patterns) << "weight " << w;
        EXPECT_EQ(a.corrected, b.corrected) << "weight " << w;
        EXPECT_EQ(a.detected, b.detected) << "weight " << w;
        EXPECT_EQ(a.detected_right_data, b.detected_right_data) << "weight " << w;
        EXPECT_EQ(a.miscorrected, b.miscorrected) << "weight " << w;
        EXPECT_EQ(a.undetected, b.undetected) << "weight " << w;
        EXPECT_EQ(a.wrong_data_bits, b.wrong_data_bits) << "weight " << w;
    }
    // The probabilities run past 1/2, where heavy patterns are the likelier ones, so a slip in the
    // rows of high weight shows in the rates as well.
    for (double p : {1e-4, 1e-3, 0.02, 0.3, 0.5, 0.9}) {
        const lab::ExactRates a = lab::linear_rates(linear, p), b = lab::decoder_rates(lab_outcome, p);
        EXPECT_DOUBLE_EQ(a.word, b.word) << p;
        EXPECT_DOUBLE_EQ(a.byte, b.byte) << p;
        EXPECT_DOUBLE_EQ(a.bit, b.bit) << p;
        EXPECT_DOUBLE_EQ(a.detected, b.detected) << p;
        EXPECT_DOUBLE_EQ(a.undetected, b.undetected) << p;
    }
}

TEST_F(ProgramCode, ExactFiguresEqualTheLabs) {
    // Built from the code inside linear, so that both sides measure the same generator rows.
    const lab::MeasuredCode program(linear->code());
    lab::DecoderSet decoders(program);
    lab::ExactTables lab_exact;
    lab::enumerate_exact(program, decoders, lab_exact);
    const lab::LinearExact exact = lab::enumerate_linear_exact(*linear);
    for (unsigned w = 0; w <= lab::WORD_BITS; ++w) {
        EXPECT_EQ(exact.codewords_of_weight[w], lab_exact.codewords_of_weight[w]) << w;
        EXPECT_EQ(exact.cosets_of_leader_weight[w], lab_exact.cosets_of_leader_weight[w]) << w;
    }
    EXPECT_EQ(exact.listed_syndromes, lab_exact.listed_syndromes);
    // The lab's PROGRAM decoder gives up outside its table, as the bounded one does; COMPLETE
    // pairs with the decoder that always picks a leader.
    expect_same_rows(exact.bounded, lab_exact.by_decoder[lab::PROGRAM]);
    expect_same_rows(exact.complete, lab_exact.by_decoder[lab::COMPLETE]);
}

TEST_F(ProgramCode, SoftDecodersEqualTheLabs) {
    const lab::MeasuredCode program(linear->code());
    lab::DecoderSet decoders(program);
    const lab::SoftMaximumLikelihood ml(*linear);
    // Fixed numbers start the generator, so each run sees the same 12000 noisy words, 3000 at each
    // of four noise levels.
    random_streams::RandomBits random(31, 0, 0, 0);
    for (double ebn0_db : {-2.0, 1.0, 4.0, 8.0})
        for (unsigned k = 0; k < 3000; ++k) {
            float soft[16];
            // The return value holds the hard decisions, one bit per position, while soft receives
            // the values whose size tells how reliable each decision is. The 0.5 is the rate 8/16,
            // which turns Eb/N0 into noise per transmitted bit.
            const uint32_t hard = lab::send_bpsk(core.codeword[random.below(256)], 16, lab::noise_sigma(ebn0_db, 0.5),
                                                 lab::normal_noise(), random, soft);
            const lab::DecodedWord lab_ml = decoders[lab::MAXIMUM_LIKELIHOOD].decode({hard, soft});
            const lab::DecodedWord lab_chase = decoders[lab::CHASE2].decode({hard, soft});
            // The codewords themselves are compared and not just their discrepancies, so both
            // sides must also agree on which of two close candidates wins.
            ASSERT_EQ(ml.decode(hard, soft).codeword, lab_ml.codeword) << ebn0_db << " " << k;
            const codes::LinearDecoded chase = lab::decode_chase2(*linear, hard, soft);
            ASSERT_EQ(chase.codeword, lab_chase.codeword) << ebn0_db << " " << k;
            ASSERT_EQ(chase.message, lab_chase.data);
            ASSERT_EQ(chase.left_as_received, lab_chase.left_as_received);
        }
    // Every discrepancy 0, some hard bits set: both take the lowest data byte.
    const float zero[16] = {};
    for (uint32_t hard : {0u, 0x8001u, 0xFFFFu})
        EXPECT_EQ(ml.decode(hard, zero).codeword, decoders[lab::MAXIMUM_LIKELIHOOD].decode({hard, zero}).codeword);
}

// The union bound by weight classes, A_w Q(sqrt(2 w R Eb/N0)) from the
// code's weight distribution (24, 44, 40, 45, 40, 28, 24, 10 codewords of
// weights 5 to 12), against the bounds' sum codeword by codeword.
TEST_F(ProgramCode, BoundsFromItsWeightDistribution) {
    // The counts add up to 255, the nonzero codewords of a code with 256, so none is missing from
    // the sum. Entry w - 5 belongs to weight w.
    const unsigned count_of_weight[] = {24, 44, 40, 45, 40, 28, 24, 10};
    const lab::LinearCodeBounds bounds(*linear);
    for (double ebn0_db : {0.0, 3.0, 6.0, 10.0}) {
        // This is sqrt(2 R Eb/N0) with R = 0.5, which is 1 at 0 dB. Below, 0.5 * erfc(x / sqrt(2))
        // is Q(x) with x = sqrt(w) * amplitude.
        const double amplitude = sqrt(2 * 0.5 * pow(10.0, ebn0_db / 10));
        double union_word = 0;
        for (unsigned w = 5; w <= 12; ++w) union_word += count_of_weight[w - 5] * 0.5 * erfc(sqrt(w) * amplitude / M_SQRT2);
        // The ratio is held to 1, which makes the tolerance relative. An absolute 1e-12 would mean
        // little at 10 dB, where the bound itself is tiny.
        EXPECT_NEAR(bounds.union_word(ebn0_db) / union_word, 1, 1e-12) << ebn0_db;
        // De Caen's bound lies below the true error rate and the union bound above it, so they may
        // meet but never cross.
        EXPECT_LE(bounds.de_caen_word(ebn0_db), bounds.union_word(ebn0_db)) << ebn0_db;
        EXPECT_DOUBLE_EQ(bounds.sphere_packing(ebn0_db), lab::sphere_packing_bound(16, 256, 0.5, ebn0_db));
    }
}

// The nearest-codeword search over all codewords, the zero word sent: the
// counts the engine's exact figures must show.
struct BruteForce {
    lab::LinearOutcome bounded, complete;
};
// Works from the generator rows alone; only the information positions come from the caller, since
// a word left as received is read at those. The time grows as 2^(n+k): a code of length 24 with
// one row is fine, while golay-24-12 would take 2^36 steps for each pass.
BruteForce brute_force_counts(const codes::LinearCode& code, const std::vector<unsigned>& information_positions) {
    const unsigned n = code.length, k = static_cast<unsigned>(code.rows.size());
    std::vector<uint32_t> codewords(1u << k, 0);
    // Bit j of the message selects row j, so message 5 is row 0 xor row 2, and message 0 is the
    // zero word that counts as sent.
    for (uint32_t m = 0; m < codewords.size(); ++m)
        for (unsigned j = 0; j < k; ++j)
            if ((m >> j) & 1) codewords[m] ^= code.rows[j];
    unsigned d = n + 1;
    // In a linear code the difference of two codewords is a codeword, so the least nonzero weight
    // is the distance. The search starts at 1 to leave out the zero word.
    for (uint32_t m = 1; m < codewords.size(); ++m) d = std::min(d, static_cast<unsigned>(__builtin_popcount(codewords[m])));
    const unsigned t = (d - 1) / 2;
    uint32_t information_mask = 0;
    for (unsigned position : information_positions) information_mask |= 1u << position;
    BruteForce counts;
    for (lab::LinearOutcome* outcome : {&counts.bounded, &counts.complete}) {
        outcome->bits = n;
        outcome->data_bits = k;
        outcome->by_weight.assign(n + 1, lab::WeightOutcome{});
    }
    // With the zero word sent, the received word is the error pattern e itself. Linearity makes
    // the counts the same for any other sent word.
    for (uint32_t e = 0; e < (1u << n); ++e) {
        unsigned nearest = n + 1, ties = 0;
        uint32_t best_message = 0, received_message = 0;
        for (uint32_t m = 0; m < codewords.size(); ++m) {
            nearest = std::min(nearest, static_cast<unsigned>(__builtin_popcount(codewords[m] ^ e)));
            // One codeword agrees with e at all the information positions, and its index is the
            // message read from e undecoded. Picking the bits out of e directly would be wrong for
            // rows that are not systematic.
            if (((codewords[m] ^ e) & information_mask) == 0) received_message = m;
        }
        // Of the nearest, the one whose difference from e is highest.
        for (uint32_t m = 0; m < codewords.size(); ++m)
            if (static_cast<unsigned>(__builtin_popcount(codewords[m] ^ e)) == nearest) {
                // The engine's leader must be matched on ties, or the counts would differ. For the
                // single row ffffff and an e with twelve ones, the differences are e and its
                // complement, and the one with bit 23 set wins. The test of ties == 0 is needed
                // because best_message starts at 0, which may not be among the nearest.
                if (ties == 0 || (codewords[m] ^ e) > (codewords[best_message] ^ e)) best_message = m;
                ++ties;
            }
        const unsigned w = static_cast<unsigned>(__builtin_popcount(e));
        // The sent message is 0, so the ones in the decoded message are the wrong data bits. The
        // order of the cases matters: a word left as received is counted as detected before
        // anything else, and e = 0 counts as corrected, so only a nonzero codeword reaches
        // undetected. A detected word still has the right data when the flips missed the
        // information positions.
        auto count = [&](lab::WeightOutcome& row, bool left, uint32_t message) {
            ++row.patterns;
            row.wrong_data_bits += static_cast<unsigned>(__builtin_popcount(left ? received_message : message));
            if (!left && message == 0) ++row.corrected;
            else if (left) row.detected_right_data += received_message == 0, ++row.detected;
            else if (codewords[message] == e) ++row.undetected;
            else ++row.miscorrected;
        };
        count(counts.complete.by_weight[w], false, best_message);
        const bool within_t = nearest <= t;
        // Spheres of radius t around the codewords do not overlap, so a codeword within t is the
        // only nearest one and the tie rule plays no part in the bounded counts.
        EXPECT_TRUE(!within_t || ties == 1);
        // The same search serves both decoders: the bounded one takes the nearest codeword only
        // within t and otherwise leaves the word as it came.
        count(counts.bounded.by_weight[w], !within_t, best_message);
    }
    return counts;
}

void expect_same_counts(const lab::LinearOutcome& a, const lab::LinearOutcome& b) {
    ASSERT_EQ(a.by_weight.size(), b.by_weight.size());
    for (size_t w = 0; w < a.by_weight.size(); ++w) {
        EXPECT_EQ(a.by_weight[w].patterns, b.by_weight[w].patterns) << "weight " << w;
        EXPECT_EQ(a.by_weight[w].corrected, b.by_weight[w].corrected) << "weight " << w;
        EXPECT_EQ(a.by_weight[w].detected, b.by_weight[w].detected) << "weight " << w;
        EXPECT_EQ(a.by_weight[w].detected_right_data, b.by_weight[w].detected_right_data) << "weight " << w;
        EXPECT_EQ(a.by_weight[w].miscorrected, b.by_weight[w].miscorrected) << "weight " << w;
        EXPECT_EQ(a.by_weight[w].undetected, b.by_weight[w].undetected) << "weight " << w;
        EXPECT_EQ(a.by_weight[w].wrong_data_bits, b.by_weight[w].wrong_data_bits) << "weight " << w;
    }
}

TEST(LinearCodeExact, EqualsANearestCodewordSearch) {
    // The named small codes, and rows neither systematic nor with their
    // information positions first.
    std::vector<codes::LinearCode> codes = {named("hamming-7-4"), named("hamming-8-4"), named("repetition-3"),
                                          named("reed-muller-1-4"), named("program"), from_rows("3c,0f,e1,5a", 9),
                                          from_rows("6,c,18", 6), from_rows("1,2", 2), from_rows("ffffff")};
    // The given rows reach some corners. "1,2" with length 2 makes each word a codeword, so d = 1,
    // t = 0 and there is a single coset. "6,c,18" with length 6 leaves the lowest and the highest
    // position zero in each codeword. "ffffff" has length 24 and many ties at twelve flips.
    for (const codes::LinearCode& code : codes) {
        SCOPED_TRACE(code.name);
        const codes::LinearCodeTables tables(code);
        const lab::LinearExact exact = lab::enumerate_linear_exact(tables);
        // The engine's own information positions are passed on, because another valid choice would
        // read other data from a word left as received and change detected_right_data and
        // wrong_data_bits.
        const BruteForce brute = brute_force_counts(code, tables.information_positions());
        expect_same_counts(exact.bounded, brute.bounded);
        expect_same_counts(exact.complete, brute.complete);
    }
}

// The perfect codes: the complete decoder fails exactly when more than t
// bits flip, and so does the bounded one (every coset has a leader within t).
TEST(LinearCodeExact, PerfectCodesInClosedForm) {
    for (const char* name : {"hamming-7-4", "golay-23-12", "repetition-3"}) {
        SCOPED_TRACE(name);
        const codes::LinearCodeTables tables(named(name));
        const lab::LinearExact exact = lab::enumerate_linear_exact(tables);
        const unsigned n = tables.length(), t = tables.corrects();
        for (double p : {1e-3, 0.01, 0.1}) {
            double wrong = 0;
            // The tail is summed directly rather than taken as 1 minus the likely part, which
            // would lose the relative precision of 1e-12 asked for below when p is small. For
            // hamming-7-4 at p = 0.1 the sum over two to seven flips is about 0.1497.
            for (unsigned w = t + 1; w <= n; ++w) wrong += choose(n, w) * pow(p, w) * pow(1 - p, n - w);
            EXPECT_NEAR(lab::linear_rates(exact.complete, p).word, wrong, 1e-12 * wrong) << p;
            EXPECT_NEAR(lab::linear_rates(exact.bounded, p).word, wrong, 1e-12 * wrong) << p;
            // Exactly zero and not merely near it: no pattern is ever left as received, so there
            // is nothing to add up.
            EXPECT_EQ(lab::linear_rates(exact.bounded, p).detected, 0.0);
        }
    }
    // The extended Golay code detects every error of four bits.
    const lab::LinearExact golay = lab::enumerate_linear_exact(codes::LinearCodeTables(named("golay-24-12")));
    // With d = 8, a word four flips from one codeword is at least four from each of the others.
    // That is outside t = 3, so all 10626 patterns are left as received.
    EXPECT_EQ(golay.bounded.by_weight[4].detected, choose(24, 4));
    // The leaders of weight 0 to 3, 2325 of the 4096 syndromes; the other 1771 have leaders of
    // weight 4, beyond t.
    EXPECT_EQ(golay.listed_syndromes, 1u + 24 + 276 + 2024);
}

// BPSK words at several Eb/N0, each decoded by the engine and by the long
// way over all codewords.
TEST(LinearCodeSoft, MaximumLikelihoodAndChase2EqualTheirDefinitions) {
    for (const char* name : {"golay-24-12", "hamming-7-4", "repetition-3", "reed-muller-1-4", "golay-23-12"}) {
        SCOPED_TRACE(name);
        const codes::LinearCodeTables tables(named(name));
        const lab::SoftMaximumLikelihood ml(tables);
        const unsigned n = tables.length(), t = tables.corrects();
        random_streams::RandomBits random(5, 0, 0, 0);
        for (double ebn0_db : {-1.0, 2.0, 5.0})
            for (unsigned k = 0; k < 400; ++k) {
                float soft[24];
                const uint32_t sent = tables.codewords()[random.below(static_cast<uint32_t>(tables.codewords().size()))];
                const uint32_t hard = lab::send_bpsk(sent, n, lab::noise_sigma(ebn0_db, tables.rate()),
                                                     lab::normal_noise(), random, soft);
                // The cost of a codeword is the sum of |soft| where it disagrees with the hard
                // decisions. Disagreeing at two positions of 0.2 and 0.5 costs 0.7. On this
                // channel the least cost marks the most likely codeword.
                auto discrepancy = [&](uint32_t codeword) {
                    double sum = 0;
                    for (unsigned i = 0; i < n; ++i)
                        if (((codeword ^ hard) >> i) & 1) sum += fabs(soft[i]);
                    return sum;
                };
                double least = INFINITY;
                for (uint32_t c : tables.codewords()) least = std::min(least, discrepancy(c));
                const codes::LinearDecoded decoded = ml.decode(hard, soft);
                ASSERT_EQ(tables.syndrome(decoded.codeword), 0u);
                // The costs are compared instead of the codewords, so a near tie that float and
                // double sums settle differently does not fail the test.
                ASSERT_NEAR(discrepancy(decoded.codeword), least, 1e-5) << ebn0_db << " " << k;
                ASSERT_EQ(tables.encode(decoded.message), decoded.codeword);

                // Chase-2: trials on the d/2 least reliable positions, each
                // to the codeword within t of it if there is one.
                std::vector<unsigned> positions(n);
                for (unsigned i = 0; i < n; ++i) positions[i] = i;
                // A stable sort keeps the lower position first when two are equally reliable,
                // which makes the set of flipped positions well defined.
                std::stable_sort(positions.begin(), positions.end(),
                                 [&](unsigned a, unsigned b) { return fabsf(soft[a]) < fabsf(soft[b]); });
                // Distance 8 flips subsets of 4 positions in 16 trials, distance 7 subsets of 3 in
                // 8, and distance 3 a single position in 2. Trial 0 is the hard word unchanged.
                const unsigned flipped = tables.distance() / 2;
                bool found = false;
                double best = INFINITY;
                for (uint32_t trial = 0; trial < (1u << flipped); ++trial) {
                    uint32_t word = hard;
                    for (unsigned j = 0; j < flipped; ++j)
                        if ((trial >> j) & 1) word ^= 1u << positions[j];
                    for (uint32_t c : tables.codewords())
                        if (static_cast<unsigned>(__builtin_popcount(c ^ word)) <= t) {
                            found = true;
                            // The cost is taken against the received word and not against the
                            // trial word, since the flips are only a way to reach more candidates.
                            best = std::min(best, discrepancy(c));
                        }
                }
                const codes::LinearDecoded chase = lab::decode_chase2(tables, hard, soft);
                // If no trial lands within t of a codeword there is no candidate, and the hard
                // word must come back unchanged with the flag set. For the perfect codes this
                // never happens.
                ASSERT_EQ(chase.left_as_received, !found);
                if (found) ASSERT_NEAR(discrepancy(chase.codeword), best, 1e-5) << ebn0_db << " " << k;
                else ASSERT_EQ(chase.codeword, hard);
            }
    }
}

// Monte Carlo with clean-frame skipping against the exact rates: within
// five standard deviations for every named code (fixed seeds: no chance
// of a flaky run), below p = 1/2 and above it.
TEST(LinearCodeSimulate, BscHoldsTheExactRates) {
    for (unsigned i = 0; i < codes::NAMED_CODE_COUNT; ++i) {
        SCOPED_TRACE(codes::NAMED_CODES[i].name);
        const codes::LinearCodeTables tables(named(codes::NAMED_CODES[i].name));
        const lab::LinearExact exact = lab::enumerate_linear_exact(tables);
        const uint64_t frames = 400000;
        for (double p : {0.03, 0.7})
            for (lab::HardDecoder decoder : {lab::HardDecoder::BOUNDED, lab::HardDecoder::COMPLETE}) {
                const lab::LinearOutcome& outcome =
                    decoder == lab::HardDecoder::BOUNDED ? exact.bounded : exact.complete;
                const lab::ExactRates rates = lab::linear_rates(outcome, p);
                // The seed depends on the code but not on p or the decoder, so a failure can be
                // repeated on its own.
                const lab::BscTally tally = lab::simulate_bsc(tables, decoder, p, frames, 7 + i);
                ASSERT_EQ(tally.frames, frames);
                auto within = [&](uint64_t count, double rate, const char* what) {
                    // The standard deviation of a proportion over independent frames. At a rate of
                    // 0.5 it is about 0.0008, so five of them allow 0.004. The 1e-9 keeps some
                    // room where the rate is 0, as for words left as received with a perfect code.
                    const double sigma = sqrt(rate * (1 - rate) / frames);
                    EXPECT_NEAR(static_cast<double>(count) / frames, rate, 5 * sigma + 1e-9) << what << " at " << p;
                };
                within(tally.word_errors, rates.word, "word");
                within(tally.message_errors, rates.byte, "message");
                within(tally.left_as_received, rates.detected, "left");
                // A frame's wrong bits X are at most k: Var(X / k) <= E[X / k].
                EXPECT_NEAR(static_cast<double>(tally.wrong_message_bits) / (frames * tables.dimension()), rates.bit,
                            5 * sqrt(rates.bit / frames) + 1e-9)
                    << p;
            }
    }
}

TEST(LinearCodeBounds, UnionBoundFromThePublishedDistributionAndTheOrderOfBounds) {
    const codes::LinearCodeTables tables(named("hamming-7-4"));
    const lab::LinearCodeBounds bounds(tables);
    for (double ebn0_db : {0.0, 4.0, 8.0}) {
        // Energy per transmitted bit: the rate 4/7 times Eb/N0, the latter converted from dB.
        const double es = 4.0 / 7 * pow(10.0, ebn0_db / 10);
        auto q = [](double x) { return 0.5 * erfc(x / sqrt(2.0)); };
        // One term for each nonzero weight of the code: seven codewords of weight 3, seven of
        // weight 4 and one of weight 7.
        const double expected = 7 * q(sqrt(2 * 3 * es)) + 7 * q(sqrt(2 * 4 * es)) + q(sqrt(2 * 7 * es));
        EXPECT_NEAR(bounds.union_word(ebn0_db), expected, 1e-12 * expected) << ebn0_db;
        // Sum over the codewords of their message bits' share.
        double bits = 0;
        // Each codeword's term is scaled by the part of the four message bits it gets wrong, so
        // message 3 counts for 2/4. This depends on the generator rows and not on the weights
        // alone.
        for (uint32_t m = 1; m < 16; ++m) bits += __builtin_popcount(m) / 4.0 * q(sqrt(2 * __builtin_popcount(tables.encode(m)) * es));
        EXPECT_NEAR(bounds.union_bit(ebn0_db), bits, 1e-12 * bits) << ebn0_db;
        EXPECT_LT(bounds.de_caen_word(ebn0_db), bounds.union_word(ebn0_db));
        EXPECT_LT(bounds.sphere_packing(ebn0_db), bounds.union_word(ebn0_db));
    }
    // Soft maximum likelihood measured at 3 dB lies between de Caen's bound
    // and the union bound.
    const lab::SoftMaximumLikelihood ml(tables);
    random_streams::RandomBits random(11, 0, 0, 0);
    const unsigned frames = 200000;
    unsigned errors = 0;
    for (unsigned k = 0; k < frames; ++k) {
        float soft[7];
        // Sending only the zero word is enough: the code is linear and the noise symmetric, so
        // each codeword has the same error rate.
        const uint32_t hard = lab::send_bpsk(0, 7, lab::noise_sigma(3.0, tables.rate()), lab::normal_noise(), random, soft);
        errors += ml.decode(hard, soft).codeword != 0;
    }
    // Leaving out the factor 1 - measured makes sigma slightly too large, which only widens the
    // margin.
    const double measured = static_cast<double>(errors) / frames, sigma = sqrt(measured / frames);
    EXPECT_GT(measured + 5 * sigma, bounds.de_caen_word(3.0));
    EXPECT_LT(measured - 5 * sigma, bounds.union_word(3.0));
    // The limits at the code's rate: 1/3 for the repetition code, -0.495 dB
    // with soft decisions (the published value).
    EXPECT_NEAR(lab::LinearCodeBounds(codes::LinearCodeTables(named("repetition-3"))).limits().soft_db, -0.495, 0.0015);
}

}  // namespace

// The list every tool prints for --code list: each name once, with its
// published (n, k, d).
TEST(LinearCodeList, EveryNameWithItsParameters) {
    // The text is compared as a whole, so the order, the padding of the columns and the final
    // newline count. A new named code needs a line here and an entry in the table of
    // LengthDimensionDistanceAndDistributions.
    EXPECT_EQ(codes::code_list_text(),
              "program          (16, 8, 5)   the program's code, as its search finds it\n"
              "hamming-7-4      (7, 4, 3)    Hamming code\n"
              "hamming-8-4      (8, 4, 4)    extended Hamming code\n"
              "golay-23-12      (23, 12, 7)  binary Golay code\n"
              "golay-24-12      (24, 12, 8)  extended binary Golay code\n"
              "reed-muller-1-4  (16, 5, 8)   first-order Reed-Muller code RM(1, 4)\n"
              "repetition-3     (3, 1, 3)    each bit sent three times\n");
}
