// The codeword format, the encoder, the weights and the pattern search.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>

#include "CODE/code.h"
#include "support/capture.h"

// The data byte is the low half of the codeword and the control byte the high half: 0x41 with
// control 0xD2 is 0xD241.
struct EncodedByte {
    uint8_t data;
    Codeword codeword;
};

TEST(Encoder, KnownCodewordsOfPatternE8) {
    // The one-bit rows explain the others by XOR: 0x41 is 0x40 ^ 0x01, and 0xC540 ^ 0x1701 gives
    // 0xD241. For 0xFF all eight control bytes cancel, hence 0x00FF.
    const EncodedByte cases[] = {
        {0x41, 0xD241}, {0x62, 0x0962}, {0x24, 0xBE24}, {0x7A, 0xC07A},
        {0x20, 0xE220}, {0x30, 0x9330}, {0x00, 0x0000}, {0xFF, 0x00FF},
        // The one-bit data bytes: the generator matrix's rows.
        {0x80, 0x8B80}, {0x40, 0xC540}, {0x20, 0xE220}, {0x10, 0x7110},
        {0x08, 0xB808}, {0x04, 0x5C04}, {0x02, 0x2E02}, {0x01, 0x1701},
    };
    for (const EncodedByte& c : cases)
        EXPECT_EQ(ENCODEBYTE(0xE8, c.data), c.codeword) << std::hex << int(c.data);
}

TEST(Encoder, IsLinearForEveryPatternAndDataPair) {
    // A sample of patterns, every seventh, with all values of a and b as 0x00, 0x11 up to 0xFF. At
    // b = 0 the equality holds only if 0 encodes to 0.
    for (unsigned pattern = 1; pattern < 256; pattern += 7)
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 0; b < 256; b += 17)
                ASSERT_EQ(ENCODEBYTE(pattern, a) ^ ENCODEBYTE(pattern, b), ENCODEBYTE(pattern, a ^ b));
}

TEST(Encoder, RunIsStoredDataByteFirstAndCountZeroWritesNothing) {
    // ENCODE has no pattern argument, so MATCODE is set here rather than left to an earlier test.
    MATCODE = 0xE8;
    const uint8_t text[] = {0x41, 0x62};
    // Two codewords fill four bytes; the last two must keep 0xAA, which shows a write past the
    // end.
    uint8_t image[6];
    memset(image, 0xAA, sizeof image);
    ENCODE(text, reinterpret_cast<Codeword*>(image), 2);
    const uint8_t expected[] = {0x41, 0xD2, 0x62, 0x09, 0xAA, 0xAA};
    EXPECT_EQ(0, memcmp(image, expected, sizeof image));

    memset(image, 0xAA, sizeof image);
    ENCODE(text, reinterpret_cast<Codeword*>(image), 0);
    EXPECT_EQ(image[0], 0xAA);
}

TEST(Extraction, PassesDamagedDataBytesAndReturnsTheEnd) {
    // 0xD240 is the codeword of 0x41 with data bit 0 flipped; 0x40 must come out, as extraction
    // corrects nothing.
    const Codeword damaged[] = {0xD240, 0x0962};
    uint8_t bytes[3] = {0, 0, 0x77};
    EXPECT_EQ(EXTRACTFROMCODE(damaged, bytes, 2), bytes + 2);
    EXPECT_EQ(bytes[0], 0x40);
    EXPECT_EQ(bytes[1], 0x62);
    EXPECT_EQ(bytes[2], 0x77);
    EXPECT_EQ(EXTRACTFROMCODE(damaged, bytes, 0), bytes);
}

TEST(Weight, CountsTheSetBitsOfEveryWord) {
    for (unsigned word = 0; word < 65536; ++word)
        ASSERT_EQ(GETWORDWEIGHT(static_cast<uint16_t>(word)), std::bitset<16>(word).count());
}

TEST(Distance, KnownPatterns) {
    EXPECT_EQ(CHECKHAMMINGDIST(0xE8), 5);
    // With all control bits set in each row, two rows cancel there and leave only their two data
    // bits.
    EXPECT_EQ(CHECKHAMMINGDIST(0xFF), 2);
    EXPECT_EQ(CHECKHAMMINGDIST(0x01), 2);
}

TEST(Distance, HistogramOverAllPatterns) {
    unsigned patterns_of_distance[17] = {};
    unsigned highest_of_distance_5 = 0;
    for (unsigned pattern = 1; pattern < 256; ++pattern) {
        uint8_t distance = CHECKHAMMINGDIST(static_cast<uint8_t>(pattern));
        ++patterns_of_distance[distance];
        if (distance == 5 && pattern > highest_of_distance_5) highest_of_distance_5 = pattern;
    }
    // The four counts add up to 255, all the nonzero patterns, so none has distance 1 or more than
    // 5.
    EXPECT_EQ(patterns_of_distance[2], 23u);
    EXPECT_EQ(patterns_of_distance[3], 24u);
    EXPECT_EQ(patterns_of_distance[4], 176u);
    EXPECT_EQ(patterns_of_distance[5], 32u);
    EXPECT_EQ(highest_of_distance_5, 0xE8u);
}

TEST(Distance, WeightsOfTheChosenCode) {
    unsigned of_weight[17] = {};
    // Data 0 is left out, its weight being 0. The eight one-bit bytes, at 1 + 4 bits, are among
    // the 24 of weight 5.
    for (unsigned data = 1; data < 256; ++data) ++of_weight[GETWORDWEIGHT(ENCODEBYTE(0xE8, data))];
    EXPECT_EQ(of_weight[5], 24u);
    EXPECT_EQ(of_weight[12], 10u);
    for (unsigned weight = 13; weight <= 16; ++weight) EXPECT_EQ(of_weight[weight], 0u);
}

TEST(Search, ChoosesPatternE8) {
    // Cleared first, so that values left by an earlier test cannot pass for the search's result.
    MATCODE = 0;
    MATCTRL = 0;
    FINDBESTMATRIX();
    EXPECT_EQ(MATCODE, 0xE8);
    EXPECT_EQ(MATCTRL, 0x80E8);
}

TEST(Report, MatrixRowsAndDistanceLine) {
    // The two reports take no arguments and print what the search left in the globals.
    FINDBESTMATRIX();
    const std::string rows = capture_console([] { AFFICHERMAT(); });
    EXPECT_EQ(rows,
              "10000000 10001011\n\r01000000 11000101\n\r00100000 11100010\n\r"
              "00010000 01110001\n\r00001000 10111000\n\r00000100 01011100\n\r"
              "00000010 00101110\n\r00000001 00010111\n\r\n\r");
    EXPECT_EQ(capture_console([] { AFFICHERDISTHAM(); }), "5\n\r");
}

TEST(Report, OneCharacterPrinterPrintsDollarAsNothing) {
    EXPECT_EQ(capture_console([] { AFFICHEROCTET('$'); }), "");
    EXPECT_EQ(capture_console([] { AFFICHEROCTET(0x1B); }), "\x1B");
}
