// The syndrome table and the decoder of the chosen code.
#include <gtest/gtest.h>

#include <set>

#include "CODE/code.h"

// The tests check the syndrome decoder from its table up to whole runs: first the entries and
// their order, then lookup and correction of single words, and last DECODE on a run. The code is
// chosen and the table filled once for the suite, in that order, and the tests share the result
// because they only read it. Several compare the table with an exhaustive pass over all 65,536
// words, so a single wrong entry shows up. A received word goes through GETSYND to a syndrome,
// through GETSYNDANT to an error pattern, and the pattern is XORed in.
class SyndromeDecoder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FINDBESTMATRIX();
        INITSYNDTABLE();
    }
};

TEST_F(SyndromeDecoder, OneBitSyndromes) {
    // Each data-bit syndrome is the one before it rotated left by one bit. A parity bit changes
    // just its own syndrome bit, so bit 10 gives 04h.
    const uint8_t data_bit_syndromes[8] = {0x17, 0x2E, 0x5C, 0xB8, 0x71, 0xE2, 0xC5, 0x8B};
    for (unsigned bit = 0; bit < 16; ++bit) {
        uint8_t expected = bit < 8 ? data_bit_syndromes[bit] : static_cast<uint8_t>(1u << (bit - 8));
        EXPECT_EQ(GETSYND(static_cast<uint16_t>(1u << bit)), expected) << "bit " << bit;
        EXPECT_EQ(TABSYND[bit].error_pattern, 1u << bit);
        EXPECT_EQ(TABSYND[bit].syndrome, expected);
    }
}

TEST_F(SyndromeDecoder, TableOrderAndTwoBitEntries) {
    struct Entry { unsigned index; uint16_t pattern; uint8_t syndrome; };
    // A two-bit syndrome is the XOR of its one-bit syndromes: bits 0 and 1 give 17h ^ 2Eh = 39h.
    // The sixteen one-bit entries come first, so the pair of bits 0 and 12 stands at 16 + 11 = 27,
    // and the 120 pairs end at index 135.
    const Entry entries[] = {
        {16, 0x0003, 0x39}, {17, 0x0005, 0x4B}, {27, 0x1001, 0x07},
        {30, 0x8001, 0x97}, {31, 0x0006, 0x72}, {135, 0xC000, 0xC0},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(TABSYND[e.index].error_pattern, e.pattern) << e.index;
        EXPECT_EQ(TABSYND[e.index].syndrome, e.syndrome) << e.index;
    }
    // Two-bit entries rise by lower bit, then by higher bit.
    for (unsigned k = 17; k < SYNDROME_TABLE_ENTRIES; ++k) {
        auto low = [](uint16_t p) { return __builtin_ctz(p); };
        auto high = [](uint16_t p) { return 31 - __builtin_clz(p); };
        uint16_t before = TABSYND[k - 1].error_pattern, now = TABSYND[k].error_pattern;
        ASSERT_TRUE(low(before) < low(now) || (low(before) == low(now) && high(before) < high(now))) << k;
    }
}

// A syndrome shared by two patterns would make the lookup ambiguous, and a zero syndrome would
// make an error look like a valid codeword.
TEST_F(SyndromeDecoder, TableSyndromesAreDistinctAndNonZero) {
    std::set<uint8_t> seen;
    for (const SyndromeEntry& entry : TABSYND) {
        EXPECT_NE(entry.syndrome, 0);
        EXPECT_TRUE(seen.insert(entry.syndrome).second) << std::hex << entry.error_pattern;
    }
}

TEST_F(SyndromeDecoder, EveryOneAndTwoBitErrorOfEveryCodewordIsCorrected) {
    for (unsigned data = 0; data < 256; ++data) {
        Codeword sent = ENCODEBYTE(0xE8, static_cast<uint8_t>(data));
        ASSERT_EQ(GETSYND(sent), 0);
        ASSERT_EQ(DECODEBYTE(sent), sent);
        for (const SyndromeEntry& entry : TABSYND)
            ASSERT_EQ(DECODEBYTE(static_cast<uint16_t>(sent ^ entry.error_pattern)), sent)
                << std::hex << data << " " << entry.error_pattern;
    }
}

TEST_F(SyndromeDecoder, SplitOfAllWordsBySyndrome) {
    std::set<uint8_t> in_table;
    for (const SyndromeEntry& entry : TABSYND) in_table.insert(entry.syndrome);
    unsigned codewords = 0, correctable = 0, no_entry = 0;
    for (unsigned word = 0; word < 65536; ++word) {
        uint8_t syndrome = GETSYND(static_cast<uint16_t>(word));
        if (syndrome == 0) ++codewords;
        else if (in_table.count(syndrome)) ++correctable;
        else ++no_entry;
    }
    EXPECT_EQ(codewords, 256u);
    // 256 codewords times 136 patterns give 34,816 words, none counted twice. With the 256
    // codewords themselves taken off as well, 30,464 of the 65,536 words remain.
    EXPECT_EQ(correctable, 34816u);
    EXPECT_EQ(no_entry, 30464u);
}

TEST_F(SyndromeDecoder, ReceivedWordsOfTheLetterA) {
    struct Case { uint16_t received; uint8_t syndrome; uint16_t pattern; uint16_t decoded; };
    // D541h differs from the sent word in bits 8 to 10, whose syndrome 01h ^ 02h ^ 04h = 07h also
    // belongs to bits 0 and 12, so the decoder flips those and lands on another codeword. For
    // D246h, 17h ^ 2Eh ^ 5Ch = 65h matches no entry.
    const Case cases[] = {
        {0xD240, 0x17, 0x0001, 0xD241},  // bit 0
        {0x5240, 0x97, 0x8001, 0xD241},  // bits 0 and 15
        {0xD141, 0x03, 0x0300, 0xD241},  // parity bits 0 and 1
        {0xD643, 0x2A, 0x0402, 0xD241},  // bits 1 and 10
        {0xD541, 0x07, 0x1001, 0xC540},  // three bits, taken for two: wrong codeword
        // Three bits whose syndrome is in no entry: detected and left as
        // received rather than inverted.
        {0xD246, 0x65, SYNDROME_NOT_FOUND, 0xD246},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GETSYND(c.received), c.syndrome) << std::hex << c.received;
        EXPECT_EQ(GETSYNDANT(c.syndrome), c.pattern) << std::hex << c.received;
        EXPECT_EQ(DECODEBYTE(c.received), c.decoded) << std::hex << c.received;
    }
    // A zero syndrome yields the empty pattern, so XORing it in leaves a valid codeword unchanged.
    EXPECT_EQ(GETSYNDANT(0), 0);
}

TEST_F(SyndromeDecoder, UncorrectableWordsComeBackAsReceived) {
    std::set<uint8_t> in_table;
    for (const SyndromeEntry& entry : TABSYND) in_table.insert(entry.syndrome);
    for (unsigned word = 0; word < 65536; ++word) {
        uint8_t syndrome = GETSYND(static_cast<uint16_t>(word));
        if (syndrome != 0 && !in_table.count(syndrome))
            ASSERT_EQ(DECODEBYTE(static_cast<uint16_t>(word)), word);
    }
}

TEST_F(SyndromeDecoder, RunIsCorrectedInPlaceAndItsDataBytesWritten) {
    Codeword run[3] = {0x5240, 0xD141, 0x0962};
    // The fourth byte lies beyond the count of three and must keep its '$', which shows that
    // DECODE writes one byte per codeword and no terminator.
    uint8_t text[4] = {0, 0, 0, '$'};
    DECODE(run, text, 3);
    EXPECT_EQ(run[0], 0xD241);
    EXPECT_EQ(run[1], 0xD241);
    EXPECT_EQ(run[2], 0x0962);
    EXPECT_EQ(text[0], 'A');
    EXPECT_EQ(text[1], 'A');
    EXPECT_EQ(text[2], 'b');
    EXPECT_EQ(text[3], '$');

    Codeword untouched[1] = {0x5240};
    uint8_t none[1] = {0x55};
    // With a count of zero even a damaged, correctable word must be left alone, and no data byte
    // is written.
    DECODE(untouched, none, 0);
    EXPECT_EQ(untouched[0], 0x5240);
    EXPECT_EQ(none[0], 0x55);
}
