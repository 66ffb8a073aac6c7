// The explorer's table for the terminal and as TSV: see text_table.h.
#include "text_table.h"

#include <string.h>

#include "CODE/code.h"

namespace explain {

namespace {

// ANSI colours (SGR), which every terminal of colour takes.
const char* const FLIPPED_BIT = "1;31";   // bold red
const char* const FAILED_CHECK = "1;33";  // bold yellow
// Plain red, against the bold red of a flipped bit.
const char* const WRONG = "31";
// Indexed by the value of Outcome, so the order must follow that enum. An empty string means no
// colour; a missing entry would be a null pointer, which add() would read.
const char* const OUTCOME_COLOURS[OUTCOMES] = {"", "32", "1;33", "1;31", "1;35"};

// One line, its visible width counted as it is built (a glyph is one column).
class Line {
public:
    explicit Line(bool colour) : colour_(colour) {}
    // Width grows by the text alone, not by the escape sequences, so columns line up with and
    // without colour: add("1", "1;31") writes several bytes but counts one column. The text itself
    // must hold no escape sequence.
    Line& add(const std::string& text, const char* sgr = "") {
        const bool coloured = colour_ && sgr[0] != '\0';
        if (coloured) text_ += std::string("\x1b[") + sgr + "m";
        text_ += text;
        if (coloured) text_ += "\x1b[0m";
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++width_;
        return *this;
    }
    // Columns count from 0. A line already at or past the column gets no blank, so a field that is
    // too long pushes the rest right.
    Line& to_column(unsigned column) {
        while (width_ < column) add(" ");
        return *this;
    }
    // Bits 15 to 0 as "pppppppp dddddddd", those of `marked` in the colour.
    Line& bits(uint16_t word, uint16_t marked, const char* sgr) {
        // Takes 17 columns: eight parity bits, a blank after bit 8, eight data bits.
        for (int bit = 15; bit >= 0; --bit) {
            add(((word >> bit) & 1) ? "1" : "0", ((marked >> bit) & 1) ? sgr : "");
            if (bit == 8) add(" ");
        }
        return *this;
    }
    std::string end() { return text_ + "\n"; }

private:
    bool colour_;
    std::string text_;
    unsigned width_ = 0;
};

// Where each column of the table begins.
enum : unsigned {
    // Starts leave room for the widest field: bits from 14 put the data at 14 + 8 + 1 = 23 and end
    // before 33; the eight checks from 43 end before 52. Outcome and flipped share column 66
    // because they stand on different lines of a pair.
    CHARACTER_COLUMN = 5, WHICH_COLUMN = 8, BITS_COLUMN = 14, DATA_BITS_COLUMN = 23, WORD_COLUMN = 33,
    SYNDROME_COLUMN = 39, CHECKS_COLUMN = 43, PATTERN_COLUMN = 52, DECODED_COLUMN = 58,
    DECODED_CHARACTER_COLUMN = 63, OUTCOME_COLUMN = 66, FLIPPED_COLUMN = 66,
};

std::string noise_text(const Settings& settings) {
    switch (settings.noise) {
        case Noise::NONE: return "Noise: none.";
        case Noise::FLIPS:
            return "Noise: flips, " + std::to_string(settings.flips) + (settings.flips == 1 ? " bit" : " bits") +
                   " of every codeword flipped (seed " + std::to_string(settings.seed) + ").";
        case Noise::BSC:
            return "Noise: bsc, each bit flipped with probability " + probability_text(settings.flip_probability) +
                   " (seed " + std::to_string(settings.seed) + ").";
        // Broken by hand, since on one line it would take 86 columns.
        case Noise::PROGRAM:
            return "Noise: program, the demonstration's ADDNOISERAF as its picture demonstration\n"
                   "calls it.";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// Words joined by blanks, cut into lines of at most TABLE_COLUMNS.
std::string wrapped(const std::string& first, const std::vector<std::string>& words) {
    std::string out = first;
    size_t line_start = 0;
    for (const std::string& word : words) {
        // The 1 is the blank before the word: with 75 bytes on the line a word of 4 fits exactly
        // in 80, one of 5 moves down. Sizes are bytes, so words should be ASCII. A word too long
        // for a line is not cut.
        if (out.size() - line_start + 1 + word.size() > TABLE_COLUMNS) {
            out += "\n";
            // Taken before the indent is added, so that its two blanks count towards the next
            // line's width.
            line_start = out.size();
            out += "  " + word;
        } else {
            out += " " + word;
        }
    }
    return out + "\n";
}

std::string matrices(bool colour) {
    const CodeRows rows = code_rows();
    std::string out =
        "Generator rows: each data bit's codeword (ENCODEBYTE), as the start-up\n"
        "report prints them. Parity-check rows (GETSYND): syndrome bit sK is the\n"
        "parity of the received word AND row sK, and a 1 is a failed check.\n\n";
    out += Line(colour).add("      data     parity").to_column(27).add("     parity   data").end();
    for (unsigned k = 0; k < 8; ++k) {
        // The data is the low byte and is printed first here, unlike the words in the character
        // table, which show parity first. Row k belongs to bit 7 - k.
        const uint16_t g = rows.generator[k];
        Line line(colour);
        line.add("  d" + std::to_string(7 - k) + "  " + bits8(static_cast<uint8_t>(g)) + " " +
                 bits8(static_cast<uint8_t>(g >> 8)));
        line.to_column(27).add("s" + std::to_string(7 - k) + "   ").bits(rows.parity_check[k], 0, "");
        out += line.end();
    }
    return out;
}

// The generator rows that the data byte's 1 bits add: "= d6+d1".
std::string rows_added(uint8_t character) {
    // Without this case a zero byte would leave a bare "=".
    if (character == 0) return "= 0 (no row)";
    std::string out = "=";
    // The longest result, for ff, is 25 columns: from column 39 it ends before 66, where "flipped"
    // begins.
    for (int bit = 7; bit >= 0; --bit)
        if ((character >> bit) & 1) out += (out.size() == 1 ? " d" : "+d") + std::to_string(bit);
    return out;
}

std::string character_rows(const Row& row, bool colour) {
    const std::string index = std::to_string(row.index);
    Line sent(colour);
    // Right-aligns the index in three columns: 7 starts at column 2, 12 at column 1. The
    // subtraction is unsigned, so it relies on at most three digits.
    sent.to_column(3 - static_cast<unsigned>(index.size())).add(index).to_column(CHARACTER_COLUMN).add(glyph(row.character));
    sent.to_column(WHICH_COLUMN).add("sent").to_column(BITS_COLUMN).bits(row.sent, 0, "");
    sent.to_column(WORD_COLUMN).add(hex4(row.sent)).to_column(SYNDROME_COLUMN).add(rows_added(row.character));
    sent.to_column(FLIPPED_COLUMN).add("flipped " + hex4(row.flipped()));

    // Compares whole words, while the character further down is coloured by its data byte alone: a
    // word wrong just in its parity shows a red word beside an uncoloured character.
    const bool wrong = row.decoded != row.sent;
    Line received(colour);
    received.to_column(WHICH_COLUMN).add("recv").to_column(BITS_COLUMN).bits(row.received, row.flipped(), FLIPPED_BIT);
    received.to_column(WORD_COLUMN).add(hex4(row.received));
    received.to_column(SYNDROME_COLUMN).add(hex2(row.syndrome)).to_column(CHECKS_COLUMN);
    for (int bit = 7; bit >= 0; --bit) {
        const bool failed = (row.syndrome >> bit) & 1;
        received.add(failed ? "1" : "0", failed ? FAILED_CHECK : "");
    }
    // "none" is as wide as four hex digits, so the column holds either.
    received.to_column(PATTERN_COLUMN).add(row.pattern_found() ? hex4(row.pattern) : "none");
    received.to_column(DECODED_COLUMN).add(hex4(row.decoded), wrong ? WRONG : "");
    received.to_column(DECODED_CHARACTER_COLUMN).add(glyph(static_cast<uint8_t>(row.decoded)),
                                                     static_cast<uint8_t>(row.decoded) != row.character ? WRONG : "");
    received.to_column(OUTCOME_COLUMN).add(outcome_name(row.outcome), OUTCOME_COLOURS[static_cast<unsigned>(row.outcome)]);
    return sent.end() + received.end();
}

}  // namespace

// Puts the character counts last, where a reader of piped output, and the program's test, look for
// them.
std::string text_table(const Settings& settings, const Table& table, bool colour) {
    std::string out = noise_text(settings) + "\n";
    if (!settings.hand_flips.empty()) {
        std::vector<std::string> flips;
        for (const HandFlip& flip : settings.hand_flips)
            flips.push_back(std::to_string(flip.index) + ":" + std::to_string(flip.bit));
        out += wrapped("Flipped by hand (character:bit):", flips);
    }
    out += "\n" + matrices(colour) + "\n";
    out += "Each character: the codeword sent, the generator rows it adds and the bits\n"
           "flipped; then the word received, its syndrome and failed checks (the 1s),\n"
           "the error that the syndrome table holds for it, the word decoded, the outcome.\n\n";
    Line header(colour);
    // Uses the same column constants as character_rows(), so moving a column moves its heading.
    // "ch" starts one column before the glyph.
    header.add("  #").to_column(4).add("ch").to_column(BITS_COLUMN).add("parity").to_column(DATA_BITS_COLUMN).add("data");
    header.to_column(WORD_COLUMN).add("word").to_column(SYNDROME_COLUMN).add("syn").to_column(CHECKS_COLUMN);
    header.add("s7....s0").to_column(PATTERN_COLUMN).add("error").to_column(DECODED_COLUMN).add("decoded");
    header.to_column(OUTCOME_COLUMN).add("outcome");
    out += header.end();
    for (const Row& row : table.rows) out += character_rows(row, colour);

    const Summary& summary = table.summary;
    std::vector<std::string> words;
    for (unsigned k = 0; k < OUTCOMES; ++k) {
        std::string item = std::to_string(summary.words[k]) + " " + outcome_name(static_cast<Outcome>(k));
        // Count, name and comma form one item, such as "3 detected,", so wrapped() cannot part
        // them at a line end. Outcomes with a count of 0 are listed too.
        words.push_back(item + (k + 1 < OUTCOMES ? "," : ""));
    }
    out += "\nBits flipped: " + std::to_string(summary.bits_flipped) + "\n";
    out += wrapped("Words:", words);
    out += "Characters: " + std::to_string(summary.characters_right) + " right, " +
           std::to_string(summary.characters_wrong) + " wrong\n";
    return out;
}

std::string tsv_table(const Table& table) {
    std::string out = "index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome\n";
    for (const Row& row : table.rows) {
        // The character goes out as a hex byte, so a tab or newline in the text cannot break the
        // row.
        out += std::to_string(row.index) + "\t" + hex2(row.character) + "\t" + hex4(row.sent) + "\t" +
               hex4(row.received) + "\t" + hex4(row.flipped()) + "\t" + hex2(row.syndrome) + "\t" +
               (row.pattern_found() ? hex4(row.pattern) : "none") + "\t" + hex4(row.decoded) + "\t" +
               outcome_name(row.outcome) + "\n";
    }
    return out;
}

bool colour_wanted(bool output_is_terminal, const char* term, const char* no_color) {
    if (!output_is_terminal) return false;
    // An empty NO_COLOR counts as unset.
    if (no_color != nullptr && no_color[0] != '\0') return false;
    // The null test comes first because strcmp() must not be given a null pointer.
    return term != nullptr && term[0] != '\0' && strcmp(term, "dumb") != 0;
}

}  // namespace explain
