// The explorer's table as ecc16-explain prints it on a terminal or into a
// pipe, within 80 columns: the noise, the generator and parity-check rows,
// three lines per character (with another code, four per data word: the
// characters' bits it carries first) (the word sent, the word received and what the
// decoder made of it, the word decoded and how far the nearest codewords
// are; one or two more for a word turned into another codeword), the
// summary last; the worked syndrome of chosen rows; the code's card. With colour, flipped bits,
// failed checks, wrong words and the outcomes stand out in ANSI colours;
// without, the same text with no escape sequence. And the TSV of the rows.
#pragma once
#include <string>

#include "explain_model.h"

namespace explain {

enum : unsigned { TABLE_COLUMNS = 80 };

std::string text_table(const Settings& settings, const Table& table, bool colour);

// A header row, then one row per character: index, char (hex byte), sent,
// received, flipped, syndrome, pattern ("none" where the table holds none),
// decoded, outcome, nearest_distance and nearest_count (how far the
// codewords nearest to the word received are, and how many), difference
// (sent XOR decoded) and difference_weight (its 1 bits). With another code,
// a row a data word: char is its k data bits, and each field has the hex
// digits its bits take (k, n or n - k bits).
std::string tsv_table(const Table& table);

// For one row: H's column of each flipped bit, their XOR, the syndrome of
// the word received (the same: H r = H e), and the table's entry for it;
// of the program's code, or of the table's.
std::string why_text(const Row& row);
std::string why_text(const Table& table, const Row& row);

// The code's card (code_card()) as text, and its errors by weight as TSV:
// weight, patterns, corrected, detected, miscorrected, undetected; of the
// program's code, or of another (with its G and H).
std::string card_text(const CodeTables& code = nullptr);
std::string card_tsv(const CodeTables& code = nullptr);

// Whether ecc16-explain colours its table: standard output a terminal, TERM
// set and not "dumb", NO_COLOR unset or empty (no-color.org).
bool colour_wanted(bool output_is_terminal, const char* term, const char* no_color);

}  // namespace explain
