// The codeword dumps and the console primitives' bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CODE/code.h"
#include "IO/io.h"
#include "support/capture.h"

TEST(Dump, CodewordsOfAb) {
    // Each word is dumped low byte first, as it lies in memory: 0xD241 prints as 41 D2.
    const Codeword run[] = {0xD241, 0x0962};
    EXPECT_EQ(capture_console([&] { TRACE(run, 2); }),
              "Chaine en hexadecimal: 41 D2 62 09 \n\r"
              "Chaine en binaire: 01000001 11010010 01100010 00001001 \n\r");
}

TEST(Dump, EmptyRunKeepsBothLabels) {
    // With a count of 0 the null pointer must not be read.
    EXPECT_EQ(capture_console([] { TRACE(nullptr, 0); }),
              "Chaine en hexadecimal: \n\rChaine en binaire: \n\r");
}

TEST(Dump, PiecesOfSingleBytes) {
    struct Piece { uint8_t byte; const char* hex; const char* binary; };
    // 0x24 is '$', which ends a DOS string; as digits it must print like any other byte.
    const Piece pieces[] = {
        {0x00, "00 ", "00000000 "}, {0xFF, "FF ", "11111111 "},
        {0x0A, "0A ", "00001010 "}, {0x24, "24 ", "00100100 "},
    };
    for (const Piece& p : pieces) {
        EXPECT_EQ(capture_console([&] { CONVERTHEX(&p.byte, 1, BUFFER_TEMP); }), p.hex);
        EXPECT_EQ(capture_console([&] { CONVERTBIN(&p.byte, 1, BUFFER_TEMP); }), p.binary);
    }
}

TEST(Dump, LongestLineLengthsAndUntouchedScratchTail) {
    Codeword run[197];
    // The low bytes run from 0x24 to 0xE8 without a carry, so every high byte stays 0x24, the '$'.
    for (unsigned k = 0; k < 197; ++k) run[k] = static_cast<Codeword>(0x2424 + k);
    memset(BUFFER_TEMP, 0x5A, sizeof BUFFER_TEMP);
    std::string dump = capture_console([&] { TRACE(run, 197); });
    size_t first_end = dump.find("\n\r");
    ASSERT_NE(first_end, std::string::npos);
    // 197 words are 394 bytes: a 23-character label and 3 characters a byte make 1205. In binary,
    // 19 + 394 * 9 makes 3565, the 4 taken off being the two line ends.
    EXPECT_EQ(first_end, 1205u);
    EXPECT_EQ(dump.size() - first_end - 4, 3565u);
    // A binary piece is nine characters long; the scratch use must stay within ten bytes however
    // long the run is.
    for (unsigned k = 10; k < BUFFER_TEMP_SIZE; ++k) EXPECT_EQ(BUFFER_TEMP[k], 0x5A);
    EXPECT_EQ(run[0], 0x2424);
}

TEST(Console, PrimitivesWriteExactBytes) {
    // Static, so that the lambdas can name these arrays without capturing them.
    static const uint8_t empty[] = "$";
    static const uint8_t cut[] = "a$b$";
    static const uint8_t controls[] = "\x1B[2J\x07$";
    EXPECT_EQ(capture_console([] { PRINT(empty); }), "");
    EXPECT_EQ(capture_console([] { PRINTLN(empty); }), "\n\r");
    EXPECT_EQ(capture_console([] { ENDLINE(); }), "\n\r");
    EXPECT_EQ(capture_console([] { PRINT(cut); }), "a");
    // Control bytes go to a file unchanged.
    EXPECT_EQ(capture_console([] { PRINT(controls); }), "\x1B[2J\x07");
}
