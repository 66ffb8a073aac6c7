// The explorer's model of the code at work, shared by ecc16-explain and the
// page explore.html: for each character of a text, the codeword that the
// core's ENCODEBYTE gives it, the noise, the syndrome that GETSYND computes,
// what TABSYND holds for it (GETSYNDANT), the word that DECODEBYTE gives and
// the outcome. The code's rules are the core's, linked unchanged; nothing
// here restates them. The settings are read from text by the same readers
// for the command line and the page, so both give the same rows.
// It leaves out all drawing: text_table.h (the terminal's table and the
// TSV), and the page's module (explore_module.cpp).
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
    // The distance from the received word to the codewords nearest to it,
    // and how many lie at that distance (a tie when more than one).
    uint8_t nearest_distance;
    uint16_t nearest_count;
    uint16_t flipped() const { return static_cast<uint16_t>(sent ^ received); }
    // sent ^ decoded: 0 when decoded right; a codeword when decoded to
    // another codeword; the flips left when detected.
    uint16_t difference() const { return static_cast<uint16_t>(sent ^ decoded); }
    // The bits the decoder flipped: decoded ^ received.
    uint16_t repaired() const { return static_cast<uint16_t>(decoded ^ received); }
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

// H's column for a bit of the codeword: the syndrome of that bit alone
// (GETSYND), so that the syndrome of any word is the XOR of the columns of
// its 1 bits.
uint8_t check_column(unsigned bit);

// Why a row is what it is, in the sentences that the terminal and the page
// both show: H's column of each flipped bit (highest first) and their XOR;
// that it is the syndrome of the word received (or that nothing was
// flipped); the table's entry for it, or none; and for a word miscorrected
// or undetected, the codeword at fault (one or two lines of at most 72
// columns).
struct Why {
    struct Column {
        unsigned bit;
        uint8_t column;
    };
    std::vector<Column> columns;
    uint8_t columns_xor = 0;
    std::string syndrome, entry;
    std::vector<std::string> anatomy;
};
Why why_of(const Row& row);

// The generator rows that a data byte's 1 bits add: "= d6+d1".
std::string rows_added(uint8_t data);

// The code's card: its figures counted over every word through the core's
// functions (ENCODEBYTE, GETSYND, GETSYNDANT over TABSYND, DECODEBYTE).
struct ErrorsOfWeight {
    unsigned patterns = 0;  // the errors of this weight: 16 choose w
    // What the decoder makes of each (the outcome of an error does not
    // depend on the word sent: the syndrome is that of the error alone).
    // The error of weight 0 is counted corrected: the word sent, decoded
    // as itself.
    unsigned corrected = 0, detected = 0, miscorrected = 0, undetected = 0;
};
struct CodeCard {
    unsigned n = 0, k = 0, d = 0, t = 0;   // length, data bits, distance, bits always corrected
    unsigned codewords_of_weight[WORD_BITS + 1] = {};
    // Of the 256 syndromes (cosets), how many have their lightest words of
    // each weight (the coset leaders), and how many of those the syndrome
    // table holds an error for.
    unsigned cosets_of_leader_weight[WORD_BITS + 1] = {};
    unsigned held_of_leader_weight[WORD_BITS + 1] = {};
    unsigned within_spheres = 0;  // words the decoder turns into a codeword
    unsigned left_detected = 0;   // words whose syndrome the table does not hold
    ErrorsOfWeight errors[WORD_BITS + 1];
};
const CodeCard& code_card();

// The readers of the settings: each returns an empty string when the text
// is good and sets the value, or says what is wrong and leaves it alone.
std::string read_text(const std::string& utf8, std::vector<uint8_t>& text);
// What is wrong with a text of this many characters, or "" when the line
// takes that many (so that a text too long is refused before it is read).
std::string text_length_problem(size_t characters);
std::string read_noise(const std::string& text, Noise& noise);
std::string read_flips(const std::string& text, unsigned& flips);
std::string read_probability(const std::string& text, double& probability);
std::string read_seed(const std::string& text, uint32_t& seed);
// A character's index, from 0, in a text of `characters` characters.
std::string read_character_index(const std::string& text, unsigned characters, unsigned& index);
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
