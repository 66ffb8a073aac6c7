// The noise channels: which bits they flip, and that the decoder undoes it.
#include <gtest/gtest.h>

#include <vector>

#include "CODE/code.h"

// The tests damage known codewords through each noise channel and compare the result with
// hand-derived bits, then run the decoder over every kind of damage. This helper counts the
// differing bits as the population count of the XOR, so 0 means the word passed unchanged. The
// closed-form test settles single words, and the run tests then rely on that form with the
// position growing by two per codeword. Only the decoder test needs the code chosen and its
// syndrome table filled first.
static unsigned flipped_bits(uint16_t before, uint16_t after) {
    return static_cast<unsigned>(__builtin_popcount(before ^ after));
}

TEST(NoiseChannel, FlipsTwoBitsAtTheClosedFormPositionsOrNone) {
    const uint16_t mix_terms[] = {0x0000, 0x5A3D, 0xFFFF, 0x1234};
    const uint16_t positions[] = {0, 2, 13, 63998, 65535};
    for (uint16_t mix : mix_terms)
        for (uint16_t position : positions)
            for (unsigned count_term = 0; count_term < 32; count_term += 3)
                for (unsigned word = 0; word < 65536; word += 7) {
                    uint16_t w = static_cast<uint16_t>(word);
                    uint16_t damaged = ADDNOISEWRAF(w, static_cast<uint16_t>(count_term), mix, position);
                    unsigned p2 = (mix ^ position) & 15;
                    unsigned p1 = (w ^ count_term ^ mix ^ position) & 15;
                    uint16_t expected = static_cast<uint16_t>(w ^ (1u << p1) ^ (1u << p2));
                    ASSERT_EQ(damaged, expected);
                    // When the low four bits of the word equal those of the count term, p1 equals
                    // p2 and the two flips cancel, hence zero flips rather than one.
                    ASSERT_EQ(flipped_bits(w, damaged), ((w ^ count_term) & 15) == 0 ? 0u : 2u);
                }
}

TEST(NoiseChannel, ExampleOfTheLetterA) {
    Codeword run[2] = {0xD241, 0x0962};
    // For the first word p2 is 13 and p1 is (1 ^ 2 ^ 13) = 14, so D241h ^ 6000h gives B241h.
    ADDNOISERAF(run, 2, 2, 0x000D, 0);
    EXPECT_EQ(run[0], 0xB241);
    EXPECT_EQ(run[1], 0x0962);  // low four bits equal those of the count term
}

TEST(NoiseChannel, SecondPositionRepeatsEveryEightCodewords) {
    // With mix term 0 and origin 0 a zero codeword with count term 1 has
    // p1 = p2 ^ 1, so the flipped pair shows p2.
    std::vector<Codeword> run(17, 0x0000);
    ADDNOISERAF(run.data(), static_cast<uint16_t>(run.size()), 1, 0, 0);
    for (unsigned i = 0; i < run.size(); ++i) {
        // Eight codewords advance the position by 16, which leaves its low four bits as they were:
        // words 0, 8 and 16 all become 0003h.
        unsigned p2 = (2 * i) & 15;
        EXPECT_EQ(run[i], static_cast<Codeword>((1u << p2) | (1u << (p2 ^ 1)))) << i;
    }
}

TEST(NoiseChannel, MultiplesOfSixteenPassWithCountTermZero) {
    std::vector<Codeword> run(256);
    for (unsigned data = 0; data < 256; ++data) run[data] = ENCODEBYTE(0xE8, static_cast<uint8_t>(data));
    std::vector<Codeword> damaged = run;
    ADDNOISERAF(damaged.data(), 256, 0, 0x5A3D, 0);
    for (unsigned data = 0; data < 256; ++data)
        EXPECT_EQ(flipped_bits(run[data], damaged[data]), data % 16 == 0 ? 0u : 2u) << data;
}

TEST(NoiseChannel, FixedPairChannel) {
    Codeword run[2] = {0x0000, 0xFFFF};
    // The channel XORs 4040h, bits 6 and 14, into each word, so applying it a second time restores
    // the run.
    ADDNOISE2(run, 2);
    EXPECT_EQ(run[0], 0x4040);
    EXPECT_EQ(run[1], 0xBFBF);
    ADDNOISE2(run, 2);
    EXPECT_EQ(run[0], 0x0000);
    EXPECT_EQ(run[1], 0xFFFF);
}

TEST(NoiseChannel, ClockChannelFlipsOneBitInEachByte) {
    EXPECT_EQ(ADDNOISEWORD(0xD241, 0), 0xD241);
    for (unsigned k = 0; k < 200; ++k) {
        uint16_t damaged = ADDNOISEWORD(0xD241, 1);
        EXPECT_EQ(flipped_bits(0xD241 & 0x00FF, damaged & 0x00FF), 1u);
        EXPECT_EQ(flipped_bits(0xD241 & 0xFF00, damaged & 0xFF00), 1u);
    }
}

// A loop that tested its count only after the first pass would damage this single word and then
// run past the array.
TEST(NoiseChannel, CountZeroLeavesTheRunForEveryChannel) {
    Codeword run[1] = {0x1234};
    ADDNOISERAF(run, 0, 0, 0x5A3D, 0);
    ADDNOISE2(run, 0);
    ADDNOISE(run, 0);
    EXPECT_EQ(run[0], 0x1234);
}

TEST(NoiseChannel, DecoderRestoresEveryChannelsDamage) {
    FINDBESTMATRIX();
    INITSYNDTABLE();
    const unsigned length = 32000;
    std::vector<uint8_t> data(length);
    for (unsigned k = 0; k < length; ++k) data[k] = static_cast<uint8_t>(k * 37 + k / 251);
    std::vector<Codeword> sent(length);
    ENCODE(data.data(), sent.data(), length);

    // Lambdas without captures convert to plain function pointers, so channels with different
    // arguments share one loop. The origin FFF0h makes the position pass the 16-bit range after
    // eight codewords. The last channel damages 500 words at most, so the decoder must also leave
    // the intact rest alone.
    void (*const channels[])(Codeword*, uint16_t) = {
        [](Codeword* run, uint16_t count) { ADDNOISERAF(run, count, 0, 0x5A3D, 0); },
        [](Codeword* run, uint16_t count) { ADDNOISERAF(run, count, 197, 0xFFFF, 0xFFF0); },
        ADDNOISE2,
        [](Codeword* run, uint16_t count) { ADDNOISE(run, count < 500 ? count : 500); },
    };
    for (auto channel : channels) {
        std::vector<Codeword> received = sent;
        channel(received.data(), length);
        std::vector<uint8_t> decoded(length);
        DECODE(received.data(), decoded.data(), length);
        // DECODE corrects the received run in place, so parity bits are compared here as well as
        // the data bytes below.
        EXPECT_EQ(received, sent);
        EXPECT_EQ(decoded, data);
    }
}
