// The explorer's model of the code at work, shared by ecc16-explain and the
// page explore.html: for each character of a text, the codeword that the
// core's ENCODEBYTE gives it, the noise, the syndrome that GETSYND computes,
// what TABSYND holds for it (GETSYNDANT), the word that DECODEBYTE gives and
// the outcome. The code's rules are the core's, linked unchanged; nothing
// here restates them. The settings are read from text by the same readers
// for the command line and the page, so both give the same rows.
// It leaves out all drawing: text_table.h (the terminal's table and the
// TSV), and the page's module (page_module.cpp).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace explain {

enum class Noise : uint8_t { NONE, FLIPS, BSC, PROGRAM };
enum class Outcome : uint8_t { CLEAN, CORRECTED, DETECTED, MISCORRECTED, UNDETECTED };
enum : unsigned { OUTCOMES = 5, WORD_BITS = 16 };

// "none", "flips", ...; "clean", "corrected", ...
const char* noise_name(Noise noise);
const char* outcome_name(Outcome outcome);

// The text is what the demonstration's line editor takes: 1 to this many
// characters of code page 437.
unsigned most_characters();

// A bit of one character's codeword flipped by hand, on top of the noise.
struct HandFlip {
    unsigned index;  // the character, from 0
    unsigned bit;    // 0 to 15 (8 to 15 the parity byte)
};

struct Settings {
    std::vector<uint8_t> text;  // code page 437 bytes
    Noise noise = Noise::FLIPS;
    unsigned flips = 2;            // bits flipped in every codeword (flips)
    double flip_probability = 0.1; // of each bit (bsc)
    uint32_t seed = 1;             // of the flips' positions (flips, bsc)
    std::vector<HandFlip> hand_flips;  // a bit named twice is flipped back
};
const char* const DEFAULT_TEXT = "Bonjour";

struct Row {
    unsigned index;
    uint8_t character;   // the data byte sent
    uint16_t sent;       // ENCODEBYTE(MATCODE, character)
    uint16_t noise;      // the bits the channel flipped
    uint16_t by_hand;    // the bits flipped by hand on top
    uint16_t received;   // sent ^ noise ^ by_hand
    uint8_t syndrome;    // GETSYND(received)
    uint16_t pattern;    // GETSYNDANT(syndrome): SYNDROME_NOT_FOUND when none
    uint16_t decoded;    // DECODEBYTE(received)
    Outcome outcome;
    uint16_t flipped() const { return static_cast<uint16_t>(sent ^ received); }
    bool pattern_found() const;
};

struct Summary {
    unsigned bits_flipped = 0;
    unsigned words[OUTCOMES] = {};
    unsigned characters_right = 0, characters_wrong = 0;
};

struct Table {
    std::vector<Row> rows;
    Summary summary;
};

// The rows for the settings (whose text and hand flips are valid).
Table explore(const Settings& settings);

// The outcome of one received word, from the core's answers for it.
Outcome outcome_of(uint16_t sent, uint16_t received, uint8_t syndrome, uint16_t pattern, uint16_t decoded);

// The code's matrices, from the core's functions. Row k of the generator is
// the codeword of data bit 7 - k alone (ENCODEBYTE), as the start-up report
// prints it; row k of the parity checks is the mask in codeword layout whose
// parity is syndrome bit 7 - k (read back from GETSYND).
struct CodeRows {
    uint16_t generator[8];
    uint16_t parity_check[8];
};
CodeRows code_rows();

// The readers of the settings: each returns an empty string when the text
// is good and sets the value, or says what is wrong and leaves it alone.
std::string read_text(const std::string& utf8, std::vector<uint8_t>& text);
std::string read_noise(const std::string& text, Noise& noise);
std::string read_flips(const std::string& text, unsigned& flips);
std::string read_probability(const std::string& text, double& probability);
std::string read_seed(const std::string& text, uint32_t& seed);
// "I:B[,I:B...]" for a text of `characters` characters, appended.
std::string read_hand_flips(const std::string& text, unsigned characters, std::vector<HandFlip>& flips);

// Writing: a probability as short as it reads back exactly; a byte's glyph
// of code page 437 in UTF-8; a word in lower-case hex; bits 15 to 0 (or 7
// to 0) as 0s and 1s.
std::string probability_text(double probability);
std::string glyph(uint8_t byte);
std::string hex4(uint16_t word);
std::string hex2(uint8_t byte);
std::string bits16(uint16_t word);
std::string bits8(uint8_t byte);

// The command line of ecc16-explain that gives these rows, quoted for a
// POSIX shell.
std::string command_line(const Settings& settings);

}  // namespace explain
