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
const char* const OUTCOME_COLOURS[OUTCOMES] = {"", "32", "1;33", "1;31", "1;35"};

// One line, its visible width counted as it is built (a glyph is one column).
class Line {
public:
    explicit Line(bool colour) : colour_(colour) {}
    Line& add(const std::string& text, const char* sgr = "") {
        const bool coloured = colour_ && sgr[0] != '\0';
        if (coloured) text_ += std::string("\x1b[") + sgr + "m";
        text_ += text;
        if (coloured) text_ += "\x1b[0m";
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++width_;
        return *this;
    }
    Line& to_column(unsigned column) {
        while (width_ < column) add(" ");
        return *this;
    }
    // Bits 15 to 0 as "pppppppp dddddddd", those of `marked` in the colour.
    Line& bits(uint16_t word, uint16_t marked, const char* sgr) {
        for (int bit = 15; bit >= 0; --bit) {
            add(((word >> bit) & 1) ? "1" : "0", ((marked >> bit) & 1) ? sgr : "");
            if (bit == 8) add(" ");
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

// Where each column of the table begins.
enum : unsigned {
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
        case Noise::PROGRAM:
            return "Noise: program, the demonstration's ADDNOISERAF as its picture demonstration\n"
                   "calls it.";
    }
    return "";
}

std::string upper_hex2(uint8_t byte) {
    char text[4];
    snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Words joined by blanks, cut into lines of at most TABLE_COLUMNS.
std::string wrapped(const std::string& first, const std::vector<std::string>& words) {
    std::string out = first;
    size_t line_start = 0;
    for (const std::string& word : words) {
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
        if (bit >= 10) tens += '1';
        units += static_cast<char>('0' + bit % 10);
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
    out += column_numbers(6);
    for (unsigned k = 0; k < 8; ++k) {
        Line line(colour);
        line.add("  d" + std::to_string(7 - k) + "  ").bits(rows.generator[k], 0, "");
        line.to_column(27).add("s" + std::to_string(7 - k) + "   ").bits(rows.parity_check[k], 0, "");
        out += line.end();
    }
    if (!table.rows.empty()) {
        const Row& first = table.rows[0];
        out += "\nThe demonstration dumps a word as it sits in memory, the data byte first: " +
               glyph(first.character) + "'s\n" + "codeword " + hex4(first.sent) + " here is \"" +
               upper_hex2(static_cast<uint8_t>(first.sent)) + " " + upper_hex2(static_cast<uint8_t>(first.sent >> 8)) +
               "\" there.\n";
    }
    return out;
}

// How far the received word is from the codewords nearest to it.
std::string nearest_text(const Row& row) {
    return "nearest " + std::to_string(row.nearest_distance) + " away" +
           (row.nearest_count == 1 ? "" : ", " + std::to_string(row.nearest_count) + " tie");
}

std::string character_rows(const Row& row, bool colour) {
    const std::string index = std::to_string(row.index);
    Line sent(colour);
    sent.to_column(3 - static_cast<unsigned>(index.size())).add(index).to_column(CHARACTER_COLUMN).add(glyph(row.character));
    sent.to_column(WHICH_COLUMN).add("sent").to_column(BITS_COLUMN).bits(row.sent, 0, "");
    sent.to_column(WORD_COLUMN).add(hex4(row.sent)).to_column(SYNDROME_COLUMN).add(rows_added(row.character));
    sent.to_column(FLIPPED_COLUMN).add("flipped " + hex4(row.flipped()));

    const bool wrong = row.decoded != row.sent;
    Line received(colour);
    received.to_column(WHICH_COLUMN).add("recv").to_column(BITS_COLUMN).bits(row.received, row.flipped(), FLIPPED_BIT);
    received.to_column(WORD_COLUMN).add(hex4(row.received));
    received.to_column(SYNDROME_COLUMN).add(hex2(row.syndrome)).to_column(CHECKS_COLUMN);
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
    for (const std::string& line : why_of(row).anatomy) out += Line(colour).to_column(WHICH_COLUMN).add(line).end();
    return out;
}

}  // namespace

std::string text_table(const Settings& settings, const Table& table, bool colour) {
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
    for (const Row& row : table.rows) out += character_rows(row, colour);

    const Summary& summary = table.summary;
    std::vector<std::string> words;
    for (unsigned k = 0; k < OUTCOMES; ++k) {
        std::string item = std::to_string(summary.words[k]) + " " + outcome_name(static_cast<Outcome>(k));
        words.push_back(item + (k + 1 < OUTCOMES ? "," : ""));
    }
    out += "\nBits flipped: " + std::to_string(summary.bits_flipped) + "\n";
    out += wrapped("Words:", words);
    out += "Characters: " + std::to_string(summary.characters_right) + " right, " +
           std::to_string(summary.characters_wrong) + " wrong\n";
    return out;
}

std::string tsv_table(const Table& table) {
    std::string out = "index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome"
                      "\tnearest_distance\tnearest_count\tdifference\tdifference_weight\n";
    for (const Row& row : table.rows) {
        out += std::to_string(row.index) + "\t" + hex2(row.character) + "\t" + hex4(row.sent) + "\t" +
               hex4(row.received) + "\t" + hex4(row.flipped()) + "\t" + hex2(row.syndrome) + "\t" +
               (row.pattern_found() ? hex4(row.pattern) : "none") + "\t" + hex4(row.decoded) + "\t" +
               outcome_name(row.outcome) + "\t" + std::to_string(row.nearest_distance) + "\t" +
               std::to_string(row.nearest_count) + "\t" + hex4(row.difference()) + "\t" +
               std::to_string(GETWORDWEIGHT(row.difference())) + "\n";
    }
    return out;
}

namespace {

// A sentence cut at blanks into lines of at most TABLE_COLUMNS, indented.
std::string paragraph(const std::string& sentence) {
    std::vector<std::string> words;
    for (size_t start = 0; start < sentence.size();) {
        size_t end = sentence.find(' ', start);
        if (end == std::string::npos) end = sentence.size();
        words.push_back(sentence.substr(start, end - start));
        start = end + 1;
    }
    std::string out, line = " ";
    for (const std::string& word : words) {
        if (Line(false).add(line + " " + word).width() > TABLE_COLUMNS) {
            out += line + "\n";
            line = " ";
        }
        line += " " + word;
    }
    return out + line + "\n";
}

}  // namespace

std::string why_text(const Row& row) {
    const Why why = why_of(row);
    std::string out = "Why row " + std::to_string(row.index) + " (" + glyph(row.character) + ", " +
                      outcome_name(row.outcome) + "): the syndrome worked out.\n";
    if (!why.columns.empty()) {
        out += "  H's column of each flipped bit (its syndrome alone, checks s7 to s0):\n";
        for (const Why::Column& column : why.columns)
            out += std::string("    bit ") + (column.bit < 10 ? " " : "") + std::to_string(column.bit) + "  " +
                   bits8(column.column) + "\n";
        out += "    XOR     " + bits8(why.columns_xor) + " = " + hex2(why.columns_xor) + "\n";
    }
    return out + paragraph(why.syndrome) + paragraph(why.entry);
}

std::string card_text() {
    const CodeCard& card = code_card();
    std::string out = "The code: (n, k, d) = (" + std::to_string(card.n) + ", " + std::to_string(card.k) + ", " +
                      std::to_string(card.d) + "), t = " + std::to_string(card.t) + ", rate " +
                      std::to_string(card.k) + "/" + std::to_string(card.n) + " = 1/" + std::to_string(card.n / card.k) +
                      ".\n"
                      "Each data byte (k bits) goes as a codeword of n bits; two codewords differ in\n"
                      "d bits or more, so every error of t bits or fewer is corrected.\n\n";
    std::string weights = "  weight   ", counts = "  words    ";
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        if (card.codewords_of_weight[w] == 0) continue;
        std::string count = std::to_string(card.codewords_of_weight[w]), weight = std::to_string(w);
        const size_t width = std::max(count.size(), weight.size()) + 1;
        weights += std::string(width - weight.size(), ' ') + weight;
        counts += std::string(width - count.size(), ' ') + count;
    }
    out += "The weights of the 256 codewords:\n" + weights + "\n" + counts + "\n\n";
    out += "The 256 syndromes by the weight of their lightest words (the coset leaders),\n"
           "and the syndrome table's errors (TABSYND):\n"
           "  leader weight  syndromes  in the table\n";
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        if (card.cosets_of_leader_weight[w] == 0) continue;
        char line[80];
        snprintf(line, sizeof line, "  %13u  %9u  %12u%s\n", w, card.cosets_of_leader_weight[w],
                 card.held_of_leader_weight[w], card.held_of_leader_weight[w] == 0 ? "  (detected)" : "");
        out += line;
    }
    out += "\nOf the 65536 words, " + std::to_string(card.within_spheres) + " lie within distance " +
           std::to_string(card.t) + " of a codeword (its decoding\nsphere) and are decoded to it; the other " +
           std::to_string(card.left_detected) + " are detected.\n\n";
    out += "The errors by weight, on any codeword (weight 0: the word sent, counted\ncorrected):\n"
           "  weight  patterns  corrected  detected  miscorrected  undetected\n";
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        const ErrorsOfWeight& e = card.errors[w];
        char line[96];
        snprintf(line, sizeof line, "  %6u  %8u  %9u  %8u  %12u  %10u\n", w, e.patterns, e.corrected, e.detected,
                 e.miscorrected, e.undetected);
        out += line;
    }
    return out;
}

std::string card_tsv() {
    const CodeCard& card = code_card();
    std::string out = "weight\tpatterns\tcorrected\tdetected\tmiscorrected\tundetected\n";
    for (unsigned w = 0; w <= WORD_BITS; ++w) {
        const ErrorsOfWeight& e = card.errors[w];
        out += std::to_string(w) + "\t" + std::to_string(e.patterns) + "\t" + std::to_string(e.corrected) + "\t" +
               std::to_string(e.detected) + "\t" + std::to_string(e.miscorrected) + "\t" +
               std::to_string(e.undetected) + "\n";
    }
    return out;
}

bool colour_wanted(bool output_is_terminal, const char* term, const char* no_color) {
    if (!output_is_terminal) return false;
    if (no_color != nullptr && no_color[0] != '\0') return false;
    return term != nullptr && term[0] != '\0' && strcmp(term, "dumb") != 0;
}

}  // namespace explain
