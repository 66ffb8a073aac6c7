// The explorer's model of the code at work, shared by ecc16-explain and the
// page explore.html: for each character of a text, the codeword that the
// core's ENCODEBYTE gives it, the noise, the syndrome that GETSYND computes,
// what TABSYND holds for it (GETSYNDANT), the word that DECODEBYTE gives and
// the outcome. The code's rules are the core's, linked unchanged; nothing
// here restates them. With another code (linear_code.h) the text's bits are
// cut into data words of k bits, and its tables give the codewords, the
// syndromes and the bounded decoder's answers: the same rule as the
// program's (up to t bits corrected, every other word left as received).
// The settings are read from text by the same readers for the command line
// and the page, so both give the same rows.
// It leaves out all drawing: text_table.h (the terminal's table and the
// TSV), and the page's module (explore_module.cpp).
#pragma once
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "linear_code.h"

namespace explain {

enum : unsigned { OUTCOMES = 5, WORD_BITS = 16 };

// The code shown: null for the program's own, run through the core's
// functions; else any small linear code, through its tables.
using CodeTables = std::shared_ptr<const codes::LinearCodeTables>;

// The sizes of a code's words: n bits a codeword, k data bits, n - k
// syndrome bits (16, 8 and 8 for the program's code).
struct CodeShape {
    unsigned n = WORD_BITS, k = 8;
    unsigned checks() const { return n - k; }
};
CodeShape shape_of(const CodeTables& code);

// ROWS or a name, with --length's text ("" when not given): "" and the
// code (null for "program"), or one line of what is wrong (and whether it
// is the length).
std::string read_code(const std::string& text, const std::string& length, CodeTables& code,
                      bool* length_at_fault = nullptr);

enum class Noise : uint8_t { NONE, FLIPS, BSC, PROGRAM };
enum class Outcome : uint8_t { CLEAN, CORRECTED, DETECTED, MISCORRECTED, UNDETECTED };

// "none", "flips", ...; "clean", "corrected", ...
const char* noise_name(Noise noise);
const char* outcome_name(Outcome outcome);

// The text is what the demonstration's line editor takes: 1 to this many
// characters of code page 437.
unsigned most_characters();

// A bit of one row's codeword flipped by hand, on top of the noise.
struct HandFlip {
    unsigned index;  // the row, from 0: the character with the program's code
    unsigned bit;    // 0 to n - 1 (8 to 15 the parity byte of the program's code)
};

struct Settings {
    std::vector<uint8_t> text;  // code page 437 bytes
    Noise noise = Noise::FLIPS;
    unsigned flips = 2;            // bits flipped in every codeword (flips)
    double flip_probability = 0.1; // of each bit (bsc)
    uint32_t seed = 1;             // of the flips' positions (flips, bsc)
    std::vector<HandFlip> hand_flips;  // a bit named twice is flipped back
    CodeTables code;               // null: the program's code
};

// The rows a text of this many characters makes: one a character with the
// program's code, else one a k bits of the text (the last padded with zero
// bits).
unsigned rows_of_text(size_t characters, const CodeTables& code);

// The bits of the text a row carries with another code: bit j of its data
// word is bit (k * row + j) of the text, character c holding bits 8c to
// 8c + 7, its bit 0 first. Runs of one character's bits, from the lowest;
// a row's last bits beyond the text are padding.
struct CarriedBits {
    unsigned character, first_bit, last_bit;  // bits of that character
};
std::vector<CarriedBits> carried_bits(unsigned row, unsigned k, size_t characters);
// The same as the table and the page show it: "o (1) bits 4-7, n (2) bits
// 0-7", and ", 4 zero bits of padding" beyond the text.
std::string carried_text(const std::vector<uint8_t>& text, unsigned row, unsigned k);

// The pattern of a row whose syndrome the decoder's table does not hold.
enum : uint32_t { NO_PATTERN = 0xFFFFFFFF };
const char* const DEFAULT_TEXT = "Bonjour";

// A row's words, bit i position i; the comments name the core's functions
// that give them with the program's code, the code's tables giving them
// with another.
struct Row {
    unsigned index;
    uint32_t character;  // the data sent: the character's byte; with another code the row's k data bits
    uint32_t sent;       // ENCODEBYTE(MATCODE, character)
    uint32_t noise;      // the bits the channel flipped
    uint32_t by_hand;    // the bits flipped by hand on top
    uint32_t received;   // sent ^ noise ^ by_hand
    uint32_t syndrome;   // GETSYND(received)
    uint32_t pattern;    // GETSYNDANT(syndrome), the coset leader: NO_PATTERN when none
    uint32_t decoded;    // DECODEBYTE(received)
    uint32_t decoded_data;  // the data bits of the word decoded (its low byte with the program's code)
    Outcome outcome;
    // The distance from the received word to the codewords nearest to it,
    // and how many lie at that distance (a tie when more than one).
    uint8_t nearest_distance;
    uint16_t nearest_count;
    uint32_t flipped() const { return sent ^ received; }
    // sent ^ decoded: 0 when decoded right; a codeword when decoded to
    // another codeword; the flips left when detected.
    uint32_t difference() const { return sent ^ decoded; }
    // The bits the decoder flipped: decoded ^ received.
    uint32_t repaired() const { return decoded ^ received; }
    bool pattern_found() const;
};

struct Summary {
    unsigned bits_flipped = 0;
    unsigned words[OUTCOMES] = {};
    unsigned characters_right = 0, characters_wrong = 0;
};

struct Table {
    CodeTables code;  // as in the settings
    CodeShape shape;  // the program's code's unless made by explore()
    std::vector<Row> rows;
    std::vector<uint8_t> decoded_text;  // the text's bytes taken back from the words decoded
    Summary summary;
};

// The rows for the settings (whose text, noise and hand flips are valid:
// the program's noise is for the program's code alone).
Table explore(const Settings& settings);
// What is wrong with this noise for the code, or "".
std::string noise_problem(Noise noise, const CodeTables& code);

// The outcome of one received word, from the decoder's answers for it.
Outcome outcome_of(uint32_t sent, uint32_t received, uint32_t syndrome, bool pattern_found, uint32_t decoded);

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
        uint32_t column;
    };
    std::vector<Column> columns;
    uint32_t columns_xor = 0;
    std::string syndrome, entry;
    std::vector<std::string> anatomy;
};
Why why_of(const Row& row);
// The same for a row of the table, of whichever code it is.
Why why_of(const Table& table, const Row& row);

// The generator rows that a data byte's 1 bits add: "= d6+d1".
std::string rows_added(uint8_t data);

// Another code's generator rows G (row j the codeword of data bit j) and
// parity-check rows H (syndrome bit i the parity of the word AND row i),
// from its tables.
struct GeneralRows {
    std::vector<uint32_t> generator, parity_check;
};
GeneralRows general_rows(const codes::LinearCodeTables& code);

// The code's card: its figures counted over every word through the core's
// functions (ENCODEBYTE, GETSYND, GETSYNDANT over TABSYND, DECODEBYTE), or
// for another code through its tables.
struct ErrorsOfWeight {
    unsigned patterns = 0;  // the errors of this weight: n choose w
    // What the decoder makes of each (the outcome of an error does not
    // depend on the word sent: the syndrome is that of the error alone).
    // The error of weight 0 is counted corrected: the word sent, decoded
    // as itself.
    unsigned corrected = 0, detected = 0, miscorrected = 0, undetected = 0;
};
struct CodeCard {
    unsigned n = 0, k = 0, d = 0, t = 0;   // length, data bits, distance, bits always corrected
    // Weights 0 to n of each.
    unsigned codewords_of_weight[codes::MOST_LENGTH + 1] = {};
    // Of the 2^(n-k) syndromes (cosets), how many have their lightest words
    // of each weight (the coset leaders), and how many of those the
    // syndrome table holds an error for.
    unsigned cosets_of_leader_weight[codes::MOST_LENGTH + 1] = {};
    unsigned held_of_leader_weight[codes::MOST_LENGTH + 1] = {};
    unsigned within_spheres = 0;  // words the decoder turns into a codeword
    unsigned left_detected = 0;   // words whose syndrome the table does not hold
    ErrorsOfWeight errors[codes::MOST_LENGTH + 1];
};
const CodeCard& code_card();
// Another code's card (the program's when null), counted over its 2^n words.
CodeCard code_card(const CodeTables& code);

// The readers of the settings: each returns an empty string when the text
// is good and sets the value, or says what is wrong and leaves it alone.
std::string read_text(const std::string& utf8, std::vector<uint8_t>& text);
// What is wrong with a text of this many characters, or "" when the line
// takes that many (so that a text too long is refused before it is read).
std::string text_length_problem(size_t characters);
std::string read_noise(const std::string& text, Noise& noise);
// Bits of a word of `bits` bits.
std::string read_flips(const std::string& text, unsigned& flips, unsigned bits = WORD_BITS);
std::string read_probability(const std::string& text, double& probability);
std::string read_seed(const std::string& text, uint32_t& seed);
// A character's index, from 0, in a text of `characters` characters (or
// of a row, in a text of so many of `what`).
std::string read_character_index(const std::string& text, unsigned characters, unsigned& index,
                                 const char* what = "characters");
// "I:B[,I:B...]" for a text of `characters` characters, appended; with
// another code, `characters` counts its rows and a bit is one of `bits`.
std::string read_hand_flips(const std::string& text, unsigned characters, std::vector<HandFlip>& flips,
                            unsigned bits = WORD_BITS);

// Writing: a probability as short as it reads back exactly; a byte's glyph
// of code page 437 in UTF-8; a word in lower-case hex (of 4, 2 or as many
// digits as a word of `bits` bits takes); bits 15 to 0 (7 to 0, or bits - 1
// to 0) as 0s and 1s.
std::string probability_text(double probability);
std::string glyph(uint8_t byte);
std::string hex4(uint32_t word);
std::string hex2(uint32_t byte);
std::string hex_of_bits(uint32_t word, unsigned bits);
std::string bits16(uint32_t word);
std::string bits8(uint32_t byte);
std::string bits_text(uint32_t word, unsigned bits);

// The command line of ecc16-explain that gives these rows, quoted for a
// POSIX shell.
std::string command_line(const Settings& settings);

}  // namespace explain
