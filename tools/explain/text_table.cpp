// The explorer's table for the terminal and as TSV: see text_table.h.
#include "text_table.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "CODE/code.h"

namespace explain {

namespace {

// ANSI colours (SGR), which every terminal of colour takes.
const char* const FLIPPED_BIT = "1;31";   // bold red
const char* const FAILED_CHECK = "1;33";  // bold yellow
const char* const WRONG = "31";
const char* const REPAIRED_BIT = "1;32";  // bold green
// Indexed by the numeric value of an Outcome, so the entries must stay in the order of that enum.
// The empty first entry makes Line::add() write no escape sequence, which leaves that outcome
// plain.
const char* const OUTCOME_COLOURS[OUTCOMES] = {"", "32", "1;33", "1;31", "1;35"};

// One line, its visible width counted as it is built (a glyph is one column).
class Line {
public:
    explicit Line(bool colour) : colour_(colour) {}
    // Appends the text, wrapped in an SGR sequence and its reset when colour is on and sgr is not
    // empty. The escape bytes go straight into text_ and never into width_, so coloured and plain
    // lines pad to the same columns.
    Line& add(const std::string& text, const char* sgr = "") {
        const bool coloured = colour_ && sgr[0] != '\0';
        if (coloured) text_ += std::string("\x1b[") + sgr + "m";
        text_ += text;
        if (coloured) text_ += "\x1b[0m";
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts
        // once at its lead byte: the two bytes C3 A9 add 1 to the width, not 2.
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++width_;
        return *this;
    }
    // Columns count from 0. A line already at or past the column is left as it is, without even
    // one blank, so a field too wide for its place runs into the next one.
    Line& to_column(unsigned column) {
        while (width_ < column) add(" ");
        return *this;
    }
    // Bits n - 1 to 0, a blank before each eighth from bit 0 up ("pppppppp
    // dddddddd" for the program's code), those of `marked` in the colour.
    Line& bits(uint32_t word, uint32_t marked, const char* sgr, unsigned n = WORD_BITS) {
        // The counter is signed because the loop ends when it falls below 0, which an unsigned one
        // never does. The blanks come to (n - 1) / 8: 16 bits take 17 columns, 7 bits take 7.
        for (int bit = static_cast<int>(n) - 1; bit >= 0; --bit) {
            // Each bit is its own add(), so every marked bit carries its own colour and reset, and
            // unmarked neighbours stay plain.
            add(((word >> bit) & 1) ? "1" : "0", ((marked >> bit) & 1) ? sgr : "");
            if (bit > 0 && bit % 8 == 0) add(" ");
        }
        return *this;
    }
    std::string end() { return text_ + "\n"; }
    unsigned width() const { return width_; }

private:
    bool colour_;
    std::string text_;
    unsigned width_ = 0;
};

// A sentence cut at blanks into lines of at most TABLE_COLUMNS, indented
// by two blanks (or by none).
std::string paragraph(const std::string& sentence, bool indented = true) {
    // Two passes: first the sentence is split at its blanks, then the words are put together
    // greedily. An empty sentence has no words and comes out as the indent and a line break.
    std::vector<std::string> words;
    for (size_t start = 0; start < sentence.size();) {
        size_t end = sentence.find(' ', start);
        if (end == std::string::npos) end = sentence.size();
        words.push_back(sentence.substr(start, end - start));
        // Steps over the blank. After the last word this is size() + 1, which ends the loop, since
        // start is compared with < and not with !=.
        start = end + 1;
    }
    const std::string indent = indented ? "  " : "";
    std::string out, line = indent;
    for (const std::string& word : words) {
        // The width is measured by a throwaway Line, so that a glyph of several bytes counts as
        // one column. The first test lets a line's first word in whatever its length: a word wider
        // than the table gets a line of its own, and no empty line is written before it.
        if (line.size() > indent.size() && Line(false).add(line + " " + word).width() > TABLE_COLUMNS) {
            out += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
    }
    return out + line + "\n";
}


// Where each column of the table begins.
enum : unsigned {
    // The places follow from the widths: the 16 bits and their one blank fill columns 14 to 30, so
    // the data byte starts at 14 + 8 + 1 = 23 and the word can stand at 33. Headings and rows both
    // use these names, so a change here moves them together. OUTCOME_COLUMN and FLIPPED_COLUMN are
    // the same place, used on different lines of a row.
    CHARACTER_COLUMN = 5, WHICH_COLUMN = 8, BITS_COLUMN = 14, DATA_BITS_COLUMN = 23, WORD_COLUMN = 33,
    SYNDROME_COLUMN = 39, CHECKS_COLUMN = 43, PATTERN_COLUMN = 52, DECODED_COLUMN = 58,
    DECODED_CHARACTER_COLUMN = 63, OUTCOME_COLUMN = 66, FLIPPED_COLUMN = 66,
};

// Gives the sentence without a final line break, which the callers add. The text for the program's
// noise is broken by hand, because it is not passed through paragraph().
std::string noise_text(const Settings& settings) {
    switch (settings.noise) {
        case Noise::NONE: return "Noise: none.";
        case Noise::FLIPS:
            return "Noise: flips, " + std::to_string(settings.flips) + (settings.flips == 1 ? " bit" : " bits") +
                   " of every codeword flipped (seed " + std::to_string(settings.seed) + ").";
        case Noise::BSC:
            return "Noise: bsc, each bit flipped with probability " + probability_text(settings.flip_probability) +
                   " (seed " + std::to_string(settings.seed) + ").";
        case Noise::PROGRAM:
            return "Noise: program, the demonstration's ADDNOISERAF as its picture demonstration\n"
                   "calls it.";
    }
    // Reached only by a value outside the four cases, each of which returns.
    return "";
}

// Pads to two digits, so 0x0A gives "0A"; two digits and the terminating zero fit in the 4 bytes.
std::string upper_hex2(uint8_t byte) {
    char text[4];
    snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Words joined by blanks, cut into lines of at most TABLE_COLUMNS.
std::string wrapped(const std::string& first, const std::vector<std::string>& words) {
    std::string out = first;
    // Where the current line begins within out, so that out.size() - line_start is that line's
    // length so far.
    size_t line_start = 0;
    for (const std::string& word : words) {
        // The 1 is the blank before the word. After 70 characters a word of 9 makes exactly 80 and
        // stays; one of 10 would make 81 and starts a new line. Lengths are in bytes, which equal
        // columns for the ASCII words given here.
        if (out.size() - line_start + 1 + word.size() > TABLE_COLUMNS) {
            out += "\n";
            line_start = out.size();
            out += "  " + word;
        } else {
            out += " " + word;
        }
    }
    return out + "\n";
}

// The two lines of column numbers over "pppppppp dddddddd", from column `at`.
std::string column_numbers(unsigned at) {
    std::string tens(at, ' '), units(at, ' ');
    for (int bit = 15; bit >= 0; --bit) {
        // Only bits 15 to 10 have a tens digit, so this line ends after six 1s and needs no blank
        // for the gap between the bytes.
        if (bit >= 10) tens += '1';
        units += static_cast<char>('0' + bit % 10);
        // Repeats the blank that Line::bits() puts between bits 8 and 7; without it the digits 7
        // to 0 would stand one column too far left.
        if (bit == 8) units += ' ';
    }
    return tens + "\n" + units + "\n";
}

std::string matrices(const Table& table, bool colour) {
    const CodeRows rows = code_rows();
    std::string out =
        "Generator rows G: each data bit's codeword (ENCODEBYTE). Parity-check rows H\n"
        "(GETSYND): syndrome bit sK is the parity of the word AND row sK, and a 1 is a\n"
        "failed check. Both in the table's order: the parity byte (bits 15 to 8), then\n"
        "the data byte (7 to 0). Every generator row passes every check (G times H\n"
        "transposed is 0): each row dJ AND each row sK has an even number of 1s.\n\n";
    // The 6 is the width of a label such as "  d7  " below, so the numbers stand over the bits of
    // G. They are written over G alone.
    out += column_numbers(6);
    // k counts lines from the top while the labels count down: entry 0 of both arrays is shown as
    // d7 and s7, entry 7 as d0 and s0.
    for (unsigned k = 0; k < 8; ++k) {
        Line line(colour);
        line.add("  d" + std::to_string(7 - k) + "  ").bits(rows.generator[k], 0, "");
        // G's bits end before column 6 + 17 = 23, so 27 leaves a gap of four blanks before H.
        line.to_column(27).add("s" + std::to_string(7 - k) + "   ").bits(rows.parity_check[k], 0, "");
        out += line.end();
    }
    // The example needs a first row, so a table without rows leaves it out.
    if (!table.rows.empty()) {
        const Row& first = table.rows[0];
        out += "\nThe demonstration dumps a word as it sits in memory, the data byte first: " +
               glyph(static_cast<uint8_t>(first.character)) + "'s\n" + "codeword " + hex4(first.sent) + " here is \"" +
               upper_hex2(static_cast<uint8_t>(first.sent)) + " " + upper_hex2(static_cast<uint8_t>(first.sent >> 8)) +
               "\" there.\n";
    }
    return out;
}

// How far the received word is from the codewords nearest to it.
std::string nearest_text(const Row& row) {
    // Ties are named only when there are some: "nearest 1 away" for a single nearest codeword,
    // "nearest 2 away, 3 tie" for three.
    return "nearest " + std::to_string(row.nearest_distance) + " away" +
           (row.nearest_count == 1 ? "" : ", " + std::to_string(row.nearest_count) + " tie");
}

// Builds the three lines of a character separately, each placing its fields by the column names
// above, so that the three bit patterns stand under one another. Only marked bits, failed checks,
// wrong values and the outcome are given a colour.
std::string character_rows(const Row& row, bool colour) {
    const std::string index = std::to_string(row.index);
    Line sent(colour);
    sent.to_column(3 - static_cast<unsigned>(index.size())).add(index).to_column(CHARACTER_COLUMN).add(glyph(static_cast<uint8_t>(row.character)));
    sent.to_column(WHICH_COLUMN).add("sent").to_column(BITS_COLUMN).bits(row.sent, 0, "");
    sent.to_column(WORD_COLUMN).add(hex4(row.sent)).to_column(SYNDROME_COLUMN).add(rows_added(static_cast<uint8_t>(row.character)));
    sent.to_column(FLIPPED_COLUMN).add("flipped " + hex4(row.flipped()));

    // Compares whole codewords, whereas the character further down is compared by its data byte
    // alone. A word left with an error only in its parity byte therefore shows a coloured word
    // beside a plain character.
    const bool wrong = row.decoded != row.sent;
    Line received(colour);
    // The bits marked are those the noise changed; the decoded line marks those the decoder
    // changed. Comparing the two shows whether the decoder undid the noise or added errors of its
    // own.
    received.to_column(WHICH_COLUMN).add("recv").to_column(BITS_COLUMN).bits(row.received, row.flipped(), FLIPPED_BIT);
    received.to_column(WORD_COLUMN).add(hex4(row.received));
    received.to_column(SYNDROME_COLUMN).add(hex2(row.syndrome)).to_column(CHECKS_COLUMN);
    // From s7 down to s0 without a blank, so the eight digits fit exactly under the heading
    // "s7....s0".
    for (int bit = 7; bit >= 0; --bit) {
        const bool failed = (row.syndrome >> bit) & 1;
        received.add(failed ? "1" : "0", failed ? FAILED_CHECK : "");
    }
    received.to_column(PATTERN_COLUMN).add(row.pattern_found() ? hex4(row.pattern) : "none");
    received.to_column(DECODED_COLUMN).add(hex4(row.decoded), wrong ? WRONG : "");
    received.to_column(DECODED_CHARACTER_COLUMN).add(glyph(static_cast<uint8_t>(row.decoded)),
                                                     static_cast<uint8_t>(row.decoded) != row.character ? WRONG : "");
    received.to_column(OUTCOME_COLUMN).add(outcome_name(row.outcome), OUTCOME_COLOURS[static_cast<unsigned>(row.outcome)]);

    Line decoded(colour);
    decoded.to_column(WHICH_COLUMN).add("dec").to_column(BITS_COLUMN).bits(row.decoded, row.repaired(), REPAIRED_BIT);
    decoded.to_column(WORD_COLUMN).add(hex4(row.decoded)).to_column(SYNDROME_COLUMN).add(nearest_text(row));
    decoded.to_column(FLIPPED_COLUMN).add("repaired " + hex4(row.repaired()));
    std::string out = sent.end() + received.end() + decoded.end();
    // Lines of explanation go under the words, from the column of "sent". With none to give, the
    // character keeps its three lines.
    for (const std::string& line : why_of(row).anatomy) out += Line(colour).to_column(WHICH_COLUMN).add(line).end();
    return out;
}


// The bits flipped, the words of each outcome, the characters right.
std::string summary_text(const Summary& summary) {
    std::vector<std::string> words;
    for (unsigned k = 0; k < OUTCOMES; ++k) {
        // The number and its name form one item with a blank inside, so wrapped() cannot part them
        // at the end of a line.
        std::string item = std::to_string(summary.words[k]) + " " + outcome_name(static_cast<Outcome>(k));
        // The comma is part of the word and so is counted in the line's width; the last item has
        // none.
        words.push_back(item + (k + 1 < OUTCOMES ? "," : ""));
    }
    return "Bits flipped: " + std::to_string(summary.bits_flipped) + "\n" + wrapped("Words:", words) +
           "Characters: " + std::to_string(summary.characters_right) + " right, " +
           std::to_string(summary.characters_wrong) + " wrong\n";
}

// Another code's table. Its columns follow from n and n - k: the bits
// (a blank before each eighth), the word's hex, the syndrome's, the
// error's, the word decoded and the outcome.
std::string bits_label(const CodeShape& shape) { return "bits " + std::to_string(shape.n - 1) + " to 0"; }

// Each column is the one before it plus the wider of its heading and its values, plus a gap, so
// the assignments must stay in this order. With n = 7 and 3 checks: bits 8, word 8 + 11 + 2 = 21,
// syndrome 21 + 4 + 2 = 27, pattern 27 + 3 + 2 = 32, decoded 32 + 5 + 2 = 39, outcome 39 + 7 + 1 =
// 47.
struct GeneralColumns {
    unsigned bits, word, syndrome, pattern, decoded, outcome;
    explicit GeneralColumns(const CodeShape& shape) {
        // Hex digits are rounded up: 7 bits take (7 + 3) / 4 = 2. The least widths of 3, 4, 5 and
        // 7 here and below are those of the headings "syn", "word", "error" and "decoded".
        const unsigned word_digits = (shape.n + 3) / 4, syndrome_digits = std::max(3u, (shape.checks() + 3) / 4);
        bits = 8;
        // For a short code the heading is wider than the bits: "bits 6 to 0" takes 11 columns, 7
        // bits only 7. From n = 16 on the bits decide, with 17 columns against 12.
        word = bits + std::max(shape.n + (shape.n - 1) / 8, static_cast<unsigned>(bits_label(shape).size())) + 2;
        syndrome = word + std::max(4u, word_digits) + 2;
        pattern = syndrome + syndrome_digits + 2;
        decoded = pattern + std::max(5u, word_digits) + 2;
        outcome = decoded + std::max(7u, word_digits) + 1;
    }
};

std::string general_rows_text(const Settings& settings, const Table& table, const Row& row, bool colour) {
    const CodeShape& shape = table.shape;
    const GeneralColumns at(shape);
    const unsigned n = shape.n;
    const std::string index = std::to_string(row.index);
    // Aligns the index to the right in four columns. The min keeps the unsigned subtraction from
    // wrapping for an index of five digits or more, which would otherwise ask for padding to a
    // huge column.
    std::string out = Line(colour).to_column(4 - std::min(4u, static_cast<unsigned>(index.size()))).add(index)
                          .add("  " + carried_text(settings.text, row.index, shape.k) + "; data " +
                               hex_of_bits(row.character, shape.k))
                          .end();
    Line sent(colour);
    sent.add("  sent").to_column(at.bits).bits(row.sent, 0, "", n).to_column(at.word).add(hex_of_bits(row.sent, n));
    // The sent line has no syndrome of its own to show, so the flipped bits take that column.
    sent.to_column(at.syndrome).add("flipped " + hex_of_bits(row.flipped(), n));
    Line received(colour);
    received.add("  recv").to_column(at.bits).bits(row.received, row.flipped(), FLIPPED_BIT, n);
    received.to_column(at.word).add(hex_of_bits(row.received, n));
    // The syndrome is given in hex alone and coloured as a whole when any check fails; the
    // program's table colours each failed check by itself.
    received.to_column(at.syndrome).add(hex_of_bits(row.syndrome, shape.checks()), row.syndrome != 0 ? FAILED_CHECK : "");
    received.to_column(at.pattern).add(row.pattern_found() ? hex_of_bits(row.pattern, n) : "none");
    received.to_column(at.decoded).add(hex_of_bits(row.decoded, n), row.decoded != row.sent ? WRONG : "");
    received.to_column(at.outcome).add(outcome_name(row.outcome), OUTCOME_COLOURS[static_cast<unsigned>(row.outcome)]);
    Line decoded(colour);
    decoded.add("  dec").to_column(at.bits).bits(row.decoded, row.repaired(), REPAIRED_BIT, n);
    decoded.to_column(at.word).add(hex_of_bits(row.decoded, n)).to_column(at.syndrome).add(nearest_text(row));
    out += sent.end() + received.end() + decoded.end();
    for (const std::string& line : why_of(table, row).anatomy) out += Line(colour).to_column(at.bits).add(line).end();
    return out;
}

// G and H side by side, bits n - 1 to 0.
std::string general_matrices(const codes::LinearCodeTables& code) {
    const GeneralRows rows = general_rows(code);
    const unsigned n = code.length(), k = code.dimension(), checks = code.redundancy();
    // Label column 7, the bits with their blanks, then a gap of 3: for n = 7 that is 7 + 7 + 0 + 3
    // = 17.
    const unsigned h_column = 7 + n + (n - 1) / 8 + 3;
    std::string out;
    // G has k rows and H has n - k, so the longer of the two sets the number of lines, and the
    // shorter side stops early. Rows run upwards from d0 and s0, the reverse of the order in
    // matrices().
    for (unsigned row = 0; row < std::max(k, checks); ++row) {
        Line line(false);
        if (row < k) line.add("  d" + std::to_string(row)).to_column(7).bits(rows.generator[row], 0, "", n);
        // to_column() pads over the missing G side once row has reached k, so H stays in its place
        // when it has more rows than G.
        if (row < checks) line.to_column(h_column).add("s" + std::to_string(row)).to_column(h_column + 5)
                              .bits(rows.parity_check[row], 0, "", n);
        out += line.end();
    }
    return out;
}

// "8/16 = 1/2", "4/7" when it takes no lower terms, "2/2 = 1" for a code
// without redundancy.
std::string rate_text(unsigned k, unsigned n) {
    // Euclid's algorithm leaves the greatest common divisor in a: from 16 and 8 it gives 8, hence
    // 1/2; from 7 and 4 it gives 1.
    unsigned a = n, b = k;
    while (b != 0) a %= b, std::swap(a, b);
    const std::string lowest = n / a == 1 ? std::to_string(k / a) : std::to_string(k / a) + "/" + std::to_string(n / a);
    // A divisor of 1 means the fraction is already in lowest terms, so nothing is added; a rate of
    // 1/1 therefore stays "1/1".
    return std::to_string(k) + "/" + std::to_string(n) + (a == 1 ? "" : " = " + lowest);
}

std::string code_title(const codes::LinearCodeTables& code) {
    return "The code " + code.code().name + ": (n, k, d) = (" + std::to_string(code.length()) + ", " +
           std::to_string(code.dimension()) + ", " + std::to_string(code.distance()) + "), t = " +
           std::to_string(code.corrects()) + ", rate " + rate_text(code.dimension(), code.length()) + ".";
}

std::string general_table(const Settings& settings, const Table& table, bool colour) {
    // Dereferenced without a test: text_table() comes here only when table.code is set.
    const codes::LinearCodeTables& code = *table.code;
    const CodeShape& shape = table.shape;
    const size_t bits = 8 * settings.text.size();
    // The unsigned subtraction relies on the rows carrying every bit of the text. Three characters
    // are 24 bits; with k = 11 they take 3 words of 33 bits together, so 9 bits are padding.
    const size_t padding = table.rows.size() * shape.k - bits;
    // One data bit per word has its own wording, since the general formula would read "bit 1W + J"
    // with J always 0.
    const std::string cut = shape.k == 1 ? " data words of 1 bit: word W is bit W of the text"
                                          : " data words of " + std::to_string(shape.k) +
                                                " bits: data bit J of word W is bit " + std::to_string(shape.k) +
                                                "W + J of the text";
    std::string out = paragraph(code_title(code) + " The text's " + std::to_string(bits) + " bits go as " +
                                    std::to_string(table.rows.size()) + cut + ", each character's bit 0 first" +
                                    (padding == 0 ? "."
                                                  : "; the last word is padded with " + std::to_string(padding) +
                                                        (padding == 1 ? " zero bit." : " zero bits.")),
                                false);
    out += noise_text(settings) + "\n";
    if (!settings.hand_flips.empty()) {
        std::vector<std::string> flips;
        for (const HandFlip& flip : settings.hand_flips)
            flips.push_back(std::to_string(flip.index) + ":" + std::to_string(flip.bit));
        out += wrapped("Flipped by hand (word:bit):", flips);
    }
    out += "\n" + paragraph("Generator rows G: row dJ is the codeword of data bit J. Parity-check rows H: "
                            "syndrome bit sI is the parity of the word AND row sI, and a 1 is a failed check. "
                            "Both bit " + std::to_string(shape.n - 1) + " first; every row of G passes every "
                            "check of H.", false) + "\n";
    // Added as built, not through paragraph(), which would take the blanks that align the rows for
    // places to break a line.
    out += general_matrices(code) + "\n";
    out += paragraph("Each word: the characters whose bits it carries and its data; the codeword sent and "
                     "the bits flipped; the word received, its syndrome, the error the syndrome table holds "
                     "for it (a coset leader of at most t = " + std::to_string(code.corrects()) +
                     (code.corrects() == 1 ? " bit, or " : " bits, or ") +
                     "none: left as received), the word decoded and the outcome; the word decoded and how far "
                     "the nearest codewords are; and for a word decoded to another codeword, or received as "
                     "one, why.", false) + "\n";
    // Built from the same shape as in general_rows_text(), which is what keeps the headings over
    // their fields.
    const GeneralColumns at(shape);
    Line header(colour);
    header.add("  #").to_column(at.bits).add(bits_label(shape)).to_column(at.word)
        .add("word").to_column(at.syndrome).add("syn").to_column(at.pattern).add("error").to_column(at.decoded)
        .add("decoded").to_column(at.outcome).add("outcome");
    out += header.end();
    for (const Row& row : table.rows) out += general_rows_text(settings, table, row, colour);
    out += "\n" + summary_text(table.summary);
    // The text decoded, its characters in lines of the table's width.
    const std::string label = "Text decoded: ";
    // The label takes 14 columns, so 66 glyphs of one column each fit on a line.
    const size_t per_line = TABLE_COLUMNS - label.size();
    // An empty decoded text writes nothing, not even the label.
    for (size_t first = 0; first < table.decoded_text.size(); first += per_line) {
        // Later lines get blanks as wide as the label, so that the characters stand under those of
        // the first line.
        out += first == 0 ? label : std::string(label.size(), ' ');
        for (size_t c = first; c < std::min(first + per_line, table.decoded_text.size()); ++c)
            out += glyph(table.decoded_text[c]);
        out += "\n";
    }
    return out;
}
}  // namespace

std::string text_table(const Settings& settings, const Table& table, bool colour) {
    // A table with a code set takes the layout computed from its shape; the fixed columns below
    // suit only the program's 16-bit word with 8 data bits.
    if (table.code) return general_table(settings, table, colour);
    std::string out = noise_text(settings) + "\n";
    if (!settings.hand_flips.empty()) {
        std::vector<std::string> flips;
        for (const HandFlip& flip : settings.hand_flips)
            flips.push_back(std::to_string(flip.index) + ":" + std::to_string(flip.bit));
        out += wrapped("Flipped by hand (character:bit):", flips);
    }
    out += "\n" + matrices(table, colour) + "\n";
    out += "Each character: the codeword sent, the generator rows it adds and the bits\n"
           "flipped; then the word received, its syndrome and failed checks (the 1s),\n"
           "the error that the syndrome table holds for it, the word decoded, the outcome;\n"
           "then the word decoded, how far the nearest codewords are and how many tie,\n"
           "the bits the decoder flipped; and for a word decoded to another codeword,\n"
           "or received as one, why.\n\n";
    Line header(colour);
    header.add("  #").to_column(4).add("ch").to_column(BITS_COLUMN).add("parity").to_column(DATA_BITS_COLUMN).add("data");
    header.to_column(WORD_COLUMN).add("word").to_column(SYNDROME_COLUMN).add("syn").to_column(CHECKS_COLUMN);
    header.add("s7....s0").to_column(PATTERN_COLUMN).add("error").to_column(DECODED_COLUMN).add("decoded");
    header.to_column(OUTCOME_COLUMN).add("outcome");
    out += header.end();
    // The rows follow the heading directly and supply their own line breaks, three lines or more
    // to a character.
    for (const Row& row : table.rows) out += character_rows(row, colour);

    return out + "\n" + summary_text(table.summary);
}

// The heading and the fields of a row are two separate lists, so a column added or moved in one
// must be changed in the other too.
std::string tsv_table(const Table& table) {
    std::string out = "index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome"
                      "\tnearest_distance\tnearest_count\tdifference\tdifference_weight\n";
    // The widths come from the table's shape, for the program's code as well, so the shape must be
    // filled in before the call.
    const unsigned n = table.shape.n, k = table.shape.k, checks = table.shape.checks();
    for (const Row& row : table.rows) {
        out += std::to_string(row.index) + "\t" + hex_of_bits(row.character, k) + "\t" + hex_of_bits(row.sent, n) +
               "\t" + hex_of_bits(row.received, n) + "\t" + hex_of_bits(row.flipped(), n) + "\t" +
               hex_of_bits(row.syndrome, checks) + "\t" + (row.pattern_found() ? hex_of_bits(row.pattern, n) : "none") +
               "\t" + hex_of_bits(row.decoded, n) + "\t" + outcome_name(row.outcome) + "\t" +
               std::to_string(row.nearest_distance) + "\t" + std::to_string(row.nearest_count) + "\t" +
               hex_of_bits(row.difference(), n) + "\t" + std::to_string(codes::bit_count(row.difference())) + "\n";
    }
    return out;
}

// Wraps the row in a table that has only its shape set; the other overload reads the number of
// checks from it.
std::string why_text(const Row& row) {
    Table program;
    program.shape = shape_of(nullptr);
    return why_text(program, row);
}

std::string why_text(const Table& table, const Row& row) {
    const Why why = why_of(table, row);
    const unsigned checks = table.shape.checks();
    const std::string what = table.code ? "data " + hex_of_bits(row.character, table.shape.k)
                                        : glyph(static_cast<uint8_t>(row.character));
    std::string out = "Why row " + std::to_string(row.index) + " (" + what + ", " + outcome_name(row.outcome) +
                      "): the syndrome worked out.\n";
    // The second test also protects the label below: with 0 checks the unsigned checks - 1 would
    // wrap to a huge number.
    if (!why.columns.empty() && checks > 0) {  // a code of k = n has no checks
        out += "  H's column of each flipped bit (its syndrome alone, checks s" + std::to_string(checks - 1) +
               " to s0):\n";
        // A bit number below 10 gets an extra blank, so the columns start at position 12 for every
        // bit, the same as after "    XOR     ", and the XOR can be read straight down.
        for (const Why::Column& column : why.columns)
            out += std::string("    bit ") + (column.bit < 10 ? " " : "") + std::to_string(column.bit) + "  " +
                   bits_text(column.column, checks) + "\n";
        // A codeword has syndrome 0 and the parity checks are linear, so the columns of the
        // flipped bits add up to the syndrome of the received word.
        out += "    XOR     " + bits_text(why.columns_xor, checks) + " = " + hex_of_bits(why.columns_xor, checks) + "\n";
    }
    return out + paragraph(why.syndrome) + paragraph(why.entry);
}

std::string card_text(const CodeTables& code) {
    const CodeCard card = code_card(code);
    const unsigned n = card.n;
    // Shifting 1ull keeps the powers in 64 bits, where a plain int would overflow from 31 bits on.
    // For n = 16 and k = 8 they are 256, 256 and 65536.
    const unsigned long long codewords = 1ull << card.k, syndromes = 1ull << (n - card.k), words = 1ull << n;
    std::string out;
    if (!code) {
        out = "The code: (n, k, d) = (" + std::to_string(card.n) + ", " + std::to_string(card.k) + ", " +
              std::to_string(card.d) + "), t = " + std::to_string(card.t) + ", rate " + rate_text(card.k, card.n) +
              ".\n"
              "Each data byte (k bits) goes as a codeword of n bits; two codewords differ in\n"
              "d bits or more, so every error of t bits or fewer is corrected.\n\n";
    } else {
        out = code_title(*code) + "\n" +
              paragraph("Each data word (k bits) goes as a codeword of n bits; two codewords differ in d bits or "
                        "more, so every error of t bits or fewer is corrected.", false) + "\n" +
              paragraph("Generator rows G (dJ: the codeword of data bit J) and parity-check rows H (sI: syndrome "
                        "bit I is the parity of the word AND row sI), bit " + std::to_string(n - 1) + " first:",
                        false) +
              general_matrices(*code) + "\n";
    }
    // The weights with their counts, in as many pairs of lines as 80 columns need.
    const std::string weight_label = "  weight   ", count_label = "  words    ";
    // Both labels are 11 characters long and both lines grow by the same width, so the two stay
    // equally long and testing the length of one is enough.
    std::string weights = weight_label, counts = count_label, weight_lines;
    for (unsigned w = 0; w <= n; ++w) {
        // Weights that no codeword has are left out, so the weights listed may have gaps.
        if (card.codewords_of_weight[w] == 0) continue;
        std::string count = std::to_string(card.codewords_of_weight[w]), weight = std::to_string(w);
        // One blank and the longer of the two numbers: a weight of 8 with a count of 30 gives
        // width 3, written "  8" over " 30".
        const size_t width = std::max(count.size(), weight.size()) + 1;
        if (weights.size() + width > TABLE_COLUMNS) {
            // A pair that is full is set aside and a new one begins with its labels. The last pair
            // is never flushed here, so it is added after the loop.
            weight_lines += weights + "\n" + counts + "\n";
            weights = weight_label, counts = count_label;
        }
        weights += std::string(width - weight.size(), ' ') + weight;
        counts += std::string(width - count.size(), ' ') + count;
    }
    out += "The weights of the " + std::to_string(codewords) + " codewords:\n" + weight_lines + weights + "\n" +
           counts + "\n\n";
    if (!code)
        out += "The 256 syndromes by the weight of their lightest words (the coset leaders),\n"
               "and the syndrome table's errors (TABSYND):\n";
    else
        out += paragraph("The " + std::to_string(syndromes) + " syndromes by the weight of their lightest words (the "
                         "coset leaders), and the syndrome table's errors (the leaders of t = " +
                         std::to_string(card.t) + " bits or fewer):", false);
    out += "  leader weight  syndromes  in the table\n";
    for (unsigned w = 0; w <= n; ++w) {
        if (card.cosets_of_leader_weight[w] == 0) continue;
        char line[80];
        // The remark marks weights whose leaders are all absent from the syndrome table, so their
        // syndromes have no error to correct. Even with numbers of ten digits the line fits the
        // buffer.
        snprintf(line, sizeof line, "  %13u  %9u  %12u%s\n", w, card.cosets_of_leader_weight[w],
                 card.held_of_leader_weight[w], card.held_of_leader_weight[w] == 0 ? "  (detected)" : "");
        out += line;
    }
    if (!code)
        out += "\nOf the 65536 words, " + std::to_string(card.within_spheres) + " lie within distance " +
               std::to_string(card.t) + " of a codeword (its decoding\nsphere) and are decoded to it; the other " +
               std::to_string(card.left_detected) + " are detected.\n\n";
    else
        out += "\n" + paragraph("Of the " + std::to_string(words) + " words, " + std::to_string(card.within_spheres) +
                                " lie within distance " + std::to_string(card.t) +
                                " of a codeword (its decoding sphere) and are decoded to it; the other " +
                                std::to_string(card.left_detected) + " are detected.", false) + "\n";
    out += "The errors by weight, on any codeword (weight 0: the word sent, counted\ncorrected):\n"
           "  weight  patterns  corrected  detected  miscorrected  undetected\n";
    // Every weight from 0 to n gets its line here, also one whose counts are zero, unlike the two
    // lists above.
    for (unsigned w = 0; w <= n; ++w) {
        const ErrorsOfWeight& e = card.errors[w];
        char line[96];
        snprintf(line, sizeof line, "  %6u  %8u  %9u  %8u  %12u  %10u\n", w, e.patterns, e.corrected, e.detected,
                 e.miscorrected, e.undetected);
        out += line;
    }
    return out;
}

std::string card_tsv(const CodeTables& code) {
    const CodeCard card = code_card(code);
    std::string out = "weight\tpatterns\tcorrected\tdetected\tmiscorrected\tundetected\n";
    // Has the same weights in the same order as the last table of card_text(), with the numbers
    // unpadded.
    for (unsigned w = 0; w <= card.n; ++w) {
        const ErrorsOfWeight& e = card.errors[w];
        out += std::to_string(w) + "\t" + std::to_string(e.patterns) + "\t" + std::to_string(e.corrected) + "\t" +
               std::to_string(e.detected) + "\t" + std::to_string(e.miscorrected) + "\t" +
               std::to_string(e.undetected) + "\n";
    }
    return out;
}

// Any one of the tests can refuse colour: on a terminal with TERM "xterm", a NO_COLOR of "1" still
// gives false, and an empty one gives true.
bool colour_wanted(bool output_is_terminal, const char* term, const char* no_color) {
    if (!output_is_terminal) return false;
    if (no_color != nullptr && no_color[0] != '\0') return false;
    // The null test must come first, since the two after it read the string; a null TERM, as
    // getenv() gives for an unset variable, means no colour.
    return term != nullptr && term[0] != '\0' && strcmp(term, "dumb") != 0;
}

}  // namespace explain
