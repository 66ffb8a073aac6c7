// The built program through a pipe: its whole output compared byte for
// byte with a transcript built here from the code's published figures (the
// generator matrix rows, the noise channel's closed form), not from the
// program's own routines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/run_program.h"

namespace {

// Each test pipes one input into the program and compares what comes back with text worked out
// independently. For the parameterised cases, encode turns a character into a 16-bit codeword,
// damage flips bits in it, and transcript joins the printed lines around the dumps of both. A case
// therefore states the line that survives editing and its echo, and the rest of the expected
// output follows from those. The last two tests check literal figures and the period of the damage
// without going through these helpers.
const char* const REPORT =
    "Voici la matrice qui sera utilise:\n\r"
    "10000000 10001011\n\r01000000 11000101\n\r00100000 11100010\n\r"
    "00010000 01110001\n\r00001000 10111000\n\r00000100 01011100\n\r"
    "00000010 00101110\n\r00000001 00010111\n\r"
    "\n\r"
    "Sa distance de hamming est de: 5\n\r"
    "\n\r";

// Parity bytes of the one-bit data bytes, data bit 7 first.
const uint8_t GENERATOR_PARITY[8] = {0x8B, 0xC5, 0xE2, 0x71, 0xB8, 0x5C, 0x2E, 0x17};
// Only the low four bits, Dh, matter here, because damage masks both bit positions with 15.
const uint16_t MIX_TERM = 0x5A3D;  // the program's fixed values for the typed line
const uint16_t ORIGIN = 0x0000;

// The parity is the XOR of the rows picked by the set data bits. For 'A' (41h), bits 6 and 0 pick
// C5h and 17h, giving D2h and the word D241h.
uint16_t encode(uint8_t data) {
    uint8_t parity = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (data & (0x80 >> bit)) parity ^= GENERATOR_PARITY[bit];
    return static_cast<uint16_t>(parity << 8 | data);
}

// For 'A' at index 0 of 2, second is 13 and first is 1^2^13 = 14, so D241h becomes B241h. For 'b'
// (0962h) at index 1, both are 15.
uint16_t damage(uint16_t word, unsigned index, unsigned count) {
    unsigned position = (ORIGIN + 2 * index) & 0xFFFF;
    unsigned second = (MIX_TERM ^ position) & 15;
    unsigned first = (word ^ count ^ MIX_TERM ^ position) & 15;
    // XOR matters when the two positions coincide, which happens when word and count agree in
    // their low four bits: the flips cancel and the word stays whole.
    return static_cast<uint16_t>(word ^ (1u << first) ^ (1u << second));
}

std::string dump(const std::string& codeword_bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "Chaine en hexadecimal: ", binary = "Chaine en binaire: ";
    // The unsigned type keeps bytes from 80h up from going negative, which would put the index
    // into digits out of range.
    for (unsigned char byte : codeword_bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
        hex += ' ';
        for (int bit = 7; bit >= 0; --bit) binary += (byte >> bit) & 1 ? '1' : '0';
        binary += ' ';
    }
    return hex + "\n\r" + binary + "\n\r";
}

// DOS string output stops at '$', so "a$b" prints as "a". Without a '$', find gives npos and
// substr returns the whole text.
std::string up_to_dollar(const std::string& text) { return text.substr(0, text.find('$')); }

// What the program prints for a line that reached it as `kept`, its
// typing echoed as `echo` (the line itself where nothing was taken back).
std::string transcript(const std::string& kept, const std::string& echo) {
    std::string encoded, damaged, damaged_text;
    for (unsigned i = 0; i < kept.size(); ++i) {
        uint16_t word = encode(static_cast<uint8_t>(kept[i]));
        uint16_t hit = damage(word, i, static_cast<unsigned>(kept.size()));
        // The data byte goes before its parity byte, so 'A' dumps as 41 D2.
        encoded += static_cast<char>(word & 0xFF);
        encoded += static_cast<char>(word >> 8);
        damaged += static_cast<char>(hit & 0xFF);
        damaged += static_cast<char>(hit >> 8);
        damaged_text += static_cast<char>(hit & 0xFF);
    }
    // The final dump is of the encoded bytes again, since correction must undo the damage
    // completely. The dumps run past a '$', and for an empty line they hold only their labels.
    return std::string(REPORT) + "Saisir une chaine de caracteres:" + echo + "\r\n\r" +
           dump(encoded) + "\n\r" +
           "Chaine apres ajout du bruit:" + up_to_dollar(damaged_text) + "\n\r" + dump(damaged) +
           "\n\r" + "Chaine apres correction: " + up_to_dollar(kept) + "\n\r" + dump(encoded);
}

// LF and CR are left out because either would end the line early; zero has its own case,
// NulAccepted.
std::string all_bytes_from_1() {
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != '\r') bytes += static_cast<char>(b);
    return bytes;
}

// echo must stay declared after kept, whose value it copies when a case gives no echo of its own.
struct TypedLine {
    const char* name;
    std::string input;
    std::string kept;
    std::string echo = kept;
};

// GoogleTest finds this by argument type when it reports a parameter, so it has to stay in the
// namespace of TypedLine.
void PrintTo(const TypedLine& line, std::ostream* out) { *out << line.name; }

class TypedLineThroughPipe : public ::testing::TestWithParam<TypedLine> {};

TEST_P(TypedLineThroughPipe, WholeOutputMatchesTheTranscript) {
    const TypedLine& line = GetParam();
    ProgramRun run = run_program(line.input);
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_EQ(run.output, transcript(line.kept, line.echo));
}

const std::string LONG_197(197, 'x');
// The characters run from '!' to 'z' and repeat after 90, so a cut at the wrong place shows. The
// '$' at index 3 also ends the printed text early.
const std::string MIXED_250 = [] {
    std::string s;
    for (int k = 0; k < 250; ++k) s += static_cast<char>('!' + k % 90);
    return s;
}();

// Characters beyond 197 are neither kept nor echoed, but a backspace frees a place: in
// BackspaceAtTheCapacity y and z vanish, one x is taken back and w fits. NulAccepted gives
// explicit lengths because a plain literal would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, TypedLineThroughPipe,
    ::testing::Values(
        TypedLine{"Ab", "Ab\n", "Ab"},
        TypedLine{"Empty", "\n", ""},
        TypedLine{"Dollar", "a$b\n", "a$b"},
        TypedLine{"Longest", LONG_197 + "\n", LONG_197},
        // Of a longer line the first 197 characters are kept.
        TypedLine{"TooLong", MIXED_250 + "\n", MIXED_250.substr(0, 197)},
        // Backspace (08h) takes back the 07h before it, as DOS has it.
        TypedLine{"EveryByteValue", all_bytes_from_1() + "\n",
                  all_bytes_from_1().substr(0, 6) + all_bytes_from_1().substr(8, 197 - 6),
                  all_bytes_from_1().substr(0, 7) + "\b \b" + all_bytes_from_1().substr(8, 197 - 6)},
        TypedLine{"BackspacesTakeBackWhatWasTyped", "AB\b\bC\n", "C", "AB\b \b\b \bC"},
        TypedLine{"BackspaceWithNothingTypedDoesNothing", "\b\bAb\b\n", "A", "Ab\b \b"},
        TypedLine{"BackspaceAtTheCapacity", LONG_197 + "yz\bw\n", LONG_197.substr(0, 196) + "w",
                  LONG_197 + "\b \bw"},
        TypedLine{"HighBytes",
                  [] { std::string s; for (int b = 0x80; b < 0x100; ++b) s += static_cast<char>(b); return s + "\n"; }(),
                  [] { std::string s; for (int b = 0x80; b < 0x100; ++b) s += static_cast<char>(b); return s; }()},
        TypedLine{"NulAccepted", std::string("a\0b\n", 4), std::string("a\0b", 3)},
        TypedLine{"NoLineEnd", "Ab", "Ab"},
        TypedLine{"NoInputAtAll", "", ""},
        TypedLine{"CarriageReturn", "Ab\r", "Ab"},
        TypedLine{"CarriageReturnLineFeed", "Ab\r\nzz", "Ab"}),
    [](const ::testing::TestParamInfo<TypedLine>& info) { return std::string(info.param.name); });

// These figures are written out by hand, so a mistake shared by encode or damage and the program
// would still show here.
TEST(TextDemonstration, ExampleOfThePublishedFigures) {
    ProgramRun run = run_program("Ab\n");
    const std::string expected_lines =
        "Saisir une chaine de caracteres:Ab\r\n\r"
        "Chaine en hexadecimal: 41 D2 62 09 \n\r"
        "Chaine en binaire: 01000001 11010010 01100010 00001001 \n\r"
        "\n\r"
        "Chaine apres ajout du bruit:Ab\n\r"
        "Chaine en hexadecimal: 41 B2 62 09 \n\r"
        "Chaine en binaire: 01000001 10110010 01100010 00001001 \n\r"
        "\n\r"
        "Chaine apres correction: Ab\n\r"
        "Chaine en hexadecimal: 41 D2 62 09 \n\r"
        "Chaine en binaire: 01000001 11010010 01100010 00001001 \n\r";
    EXPECT_EQ(run.output, std::string(REPORT) + expected_lines);
}

TEST(TextDemonstration, DamageRepeatsEveryEightCharacters) {
    // 24 characters: positions i and i + 8 are damaged alike.
    ProgramRun run = run_program(std::string(24, 'k') + "\n");
    // The 6 is the length of "bruit:". The 24 characters can be cut out directly because no
    // damaged 'k' here turns into '$', which would end the text.
    size_t start = run.output.find("bruit:") + 6;
    std::string damaged = run.output.substr(start, 24);
    // Twice the index, taken modulo 16, repeats after 8 characters, and the word and count are the
    // same throughout.
    EXPECT_EQ(damaged.substr(0, 8), damaged.substr(8, 8));
    EXPECT_EQ(damaged.substr(0, 8), damaged.substr(16, 8));
}

}  // namespace
