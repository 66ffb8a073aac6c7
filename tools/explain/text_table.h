// The explorer's table as ecc16-explain prints it on a terminal or into a
// pipe, within 80 columns: the noise, the generator and parity-check rows,
// two lines per character (the word sent, then the word received and what
// the decoder made of it) and the summary last. With colour, flipped bits,
// failed checks, wrong words and the outcomes stand out in ANSI colours;
// without, the same text with no escape sequence. And the TSV of the rows.
#pragma once
#include <string>

#include "explorer.h"

namespace explain {

enum : unsigned { TABLE_COLUMNS = 80 };

std::string text_table(const Settings& settings, const Table& table, bool colour);

// A header row, then one row per character: index, char (hex byte), sent,
// received, flipped, syndrome, pattern ("none" where the table holds none),
// decoded, outcome.
std::string tsv_table(const Table& table);

// Whether ecc16-explain colours its table: standard output a terminal, TERM
// set and not "dumb", NO_COLOR unset or empty (no-color.org).
bool colour_wanted(bool output_is_terminal, const char* term, const char* no_color);

}  // namespace explain
