// The explorer with codes other than the program's (golay-24-12,
// hamming-7-4 and rows given by hand), every row held against what the test
// works out alone from the generator rows: the codewords as sums of rows,
// the text's bits cut into data words, the nearest codewords by a search of
// them all, and the bounded decoder's answer from that search (the nearest
// codeword when it lies within t, the word left as received otherwise).
// Then the card against published figures and a count over every error,
// and the texts within 80 columns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "explain_model.h"
#include "text_table.h"

namespace {

using explain::Noise;
using explain::Outcome;

unsigned weight(uint32_t word) { return static_cast<unsigned>(__builtin_popcount(word)); }

// A code as the test knows it: its rows, and all it derives from them.
struct KnownCode {
    std::string text;  // as --code takes it
    std::string length;
    unsigned n = 0, k = 0, d = 0;
    std::vector<uint32_t> rows, codewords;  // codewords[m]: the rows set in m, summed
};

KnownCode known(const std::string& text, const std::string& length = "") {
    KnownCode code;
    code.text = text;
    code.length = length;
    codes::LinearCode rows;
    EXPECT_EQ(codes::code_from_text(text, length.empty() ? 0 : static_cast<unsigned>(std::stoul(length)), rows), "");
    code.rows = rows.rows;
    code.n = rows.length;
    code.k = static_cast<unsigned>(rows.rows.size());
    code.d = code.n + 1;
    for (uint32_t m = 0; m < (1u << code.k); ++m) {
        uint32_t sum = 0;
        for (unsigned j = 0; j < code.k; ++j)
            if ((m >> j) & 1) sum ^= code.rows[j];
        code.codewords.push_back(sum);
        if (m != 0 && weight(sum) < code.d) code.d = weight(sum);
    }
    return code;
}

explain::CodeTables tables_of(const KnownCode& code) {
    explain::CodeTables tables;
    EXPECT_EQ(explain::read_code(code.text, code.length, tables), "");
    EXPECT_TRUE(tables != nullptr);
    return tables;
}

struct Nearest {
    unsigned distance = 99, count = 0;
    uint32_t codeword = 0, message = 0;  // the last one found at that distance
};

Nearest nearest(const KnownCode& code, uint32_t word) {
    Nearest found;
    for (uint32_t m = 0; m < code.codewords.size(); ++m) {
        const unsigned distance = weight(code.codewords[m] ^ word);
        if (distance < found.distance) found.distance = distance, found.count = 0;
        if (distance == found.distance) ++found.count, found.codeword = code.codewords[m], found.message = m;
    }
    return found;
}

// The text's bit b: bit b % 8 of character b / 8, beyond the text 0.
unsigned text_bit(const std::vector<uint8_t>& text, size_t bit) {
    return bit < 8 * text.size() ? (text[bit / 8] >> (bit % 8)) & 1 : 0;
}

// Every row of the table against the test's own search; the outcomes seen
// are added to `seen`.
void expect_rows(const KnownCode& code, const explain::Settings& settings, std::set<Outcome>& seen) {
    const explain::Table table = explain::explore(settings);
    const size_t words = (8 * settings.text.size() + code.k - 1) / code.k;
    ASSERT_EQ(table.rows.size(), words);
    const unsigned t = (code.d - 1) / 2;
    std::vector<uint8_t> decoded_text(settings.text.size(), 0);
    for (const explain::Row& row : table.rows) {
        const std::string what = code.text + " row " + std::to_string(row.index);
        uint32_t data = 0;
        for (unsigned j = 0; j < code.k; ++j) data |= text_bit(settings.text, size_t{code.k} * row.index + j) << j;
        EXPECT_EQ(row.character, data) << what;
        EXPECT_EQ(row.sent, code.codewords[data]) << what;
        EXPECT_EQ(row.received, row.sent ^ row.noise ^ row.by_hand) << what;
        EXPECT_EQ(row.received >> code.n, 0u) << what << ": within n bits";
        const Nearest near = nearest(code, row.received);
        EXPECT_EQ(row.nearest_distance, near.distance) << what;
        EXPECT_EQ(row.nearest_count, near.count) << what;
        EXPECT_EQ(row.syndrome == 0, near.distance == 0) << what << ": syndrome 0 for a codeword alone";
        Outcome expected;
        uint32_t decoded = row.received;
        if (row.received == row.sent) expected = Outcome::CLEAN;
        else if (near.distance == 0) expected = Outcome::UNDETECTED;
        else if (near.distance > t) expected = Outcome::DETECTED;
        else expected = near.codeword == row.sent ? Outcome::CORRECTED : Outcome::MISCORRECTED;
        if (near.distance <= t) {
            EXPECT_EQ(near.count, 1u) << what << ": within t the nearest codeword is alone";
            decoded = near.codeword;
            EXPECT_EQ(row.decoded_data, near.message) << what;
            EXPECT_EQ(row.pattern, row.received ^ near.codeword) << what;
        } else {
            EXPECT_FALSE(row.pattern_found()) << what;
        }
        EXPECT_EQ(row.decoded, decoded) << what;
        EXPECT_EQ(row.outcome, expected) << what;
        seen.insert(row.outcome);
        for (unsigned j = 0; j < code.k; ++j) {
            const size_t bit = size_t{code.k} * row.index + j;
            if (bit < 8 * settings.text.size() && ((row.decoded_data >> j) & 1))
                decoded_text[bit / 8] = static_cast<uint8_t>(decoded_text[bit / 8] | (1u << (bit % 8)));
        }
        // The worked syndrome: the flipped bits' columns XOR to it.
        const explain::Why why = explain::why_of(table, row);
        EXPECT_EQ(why.columns_xor, row.syndrome) << what;
        EXPECT_EQ(why.columns.size(), weight(row.flipped())) << what;
        EXPECT_EQ(why.anatomy.empty(), expected != Outcome::MISCORRECTED && expected != Outcome::UNDETECTED) << what;
    }
    EXPECT_EQ(table.decoded_text, decoded_text) << code.text;
    unsigned right = 0;
    for (size_t c = 0; c < decoded_text.size(); ++c) right += decoded_text[c] == settings.text[c];
    EXPECT_EQ(table.summary.characters_right, right);
}

std::vector<KnownCode> the_codes() {
    // By hand: an (13, 3) code, d = 5, its top bit never used; k = 3 cuts
    // characters across words.
    return {known("golay-24-12"), known("hamming-7-4"), known("3f,0xfc0,2A5", "13")};
}

TEST(ExplorerOtherCodes, EveryRowIsTheNearestCodewordSearchsAnswer) {
    for (const KnownCode& code : the_codes()) {
        std::set<Outcome> seen;
        explain::Settings settings;
        ASSERT_EQ(explain::read_text("Hé, l'été à 3 flips!", settings.text), "");
        settings.code = tables_of(code);
        for (unsigned flips = 0; flips <= code.d + 1; ++flips) {
            settings.noise = Noise::FLIPS;
            settings.flips = flips;
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                settings.seed = seed;
                expect_rows(code, settings, seen);
            }
        }
        settings.noise = Noise::BSC;
        settings.flip_probability = 0.25;
        expect_rows(code, settings, seen);
        // A codeword added by hand on top of no noise: undetected.
        settings.noise = Noise::NONE;
        for (unsigned bit = 0; bit < code.n; ++bit)
            if ((code.rows[0] >> bit) & 1) settings.hand_flips.push_back({1, bit});
        expect_rows(code, settings, seen);
        // Every outcome met, but detected for a perfect code (every word
        // within t of a codeword: hamming-7-4).
        unsigned within = 0, binomial = 1;
        for (unsigned i = 0; i <= (code.d - 1) / 2; binomial = binomial * (code.n - i) / (i + 1), ++i) within += binomial;
        const bool perfect = within << code.k == 1u << code.n;
        EXPECT_EQ(perfect, code.text == "hamming-7-4");
        EXPECT_EQ(seen.size(), explain::OUTCOMES - perfect) << code.text;
        EXPECT_EQ(seen.count(Outcome::DETECTED), !perfect) << code.text;
    }
}

// The parity checks: n - k rows, every codeword passes each, a word's
// syndrome bit i the parity of the word AND row i.
TEST(ExplorerOtherCodes, TheParityChecksAreTheSyndromes) {
    for (const KnownCode& code : the_codes()) {
        const explain::CodeTables tables = tables_of(code);
        const explain::GeneralRows rows = explain::general_rows(*tables);
        EXPECT_EQ(rows.generator, code.rows);
        ASSERT_EQ(rows.parity_check.size(), code.n - code.k) << code.text;
        for (uint32_t codeword : code.codewords)
            for (uint32_t check : rows.parity_check) EXPECT_EQ(weight(codeword & check) % 2, 0u) << code.text;
        for (uint32_t word = 0; word < (1u << code.n); word += code.n > 16 ? 4099 : 1) {
            uint32_t syndrome = 0;
            for (size_t i = 0; i < rows.parity_check.size(); ++i) syndrome |= (weight(word & rows.parity_check[i]) % 2) << i;
            EXPECT_EQ(tables->syndrome(word), syndrome) << code.text << " " << word;
        }
    }
}

// The card: (n, k, d) and weights as published for the named codes, the
// extended Golay code's coset leaders as published (1, 24, 276, 2024,
// 1771), and for the small codes every error's outcome counted here from
// the nearest-codeword search.
TEST(ExplorerOtherCodes, TheCardOfAnotherCode) {
    struct Published {
        const char* name;
        unsigned n, k, d;
        std::vector<unsigned> weights;  // of weight 0 to n
    };
    const Published published[] = {
        {"golay-24-12", 24, 12, 8, {1, 0, 0, 0, 0, 0, 0, 0, 759, 0, 0, 0, 2576, 0, 0, 0, 759, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"hamming-7-4", 7, 4, 3, {1, 0, 0, 7, 7, 0, 0, 1}},
    };
    for (const Published& p : published) {
        const explain::CodeCard card = explain::code_card(tables_of(known(p.name)));
        EXPECT_EQ(card.n, p.n);
        EXPECT_EQ(card.k, p.k);
        EXPECT_EQ(card.d, p.d);
        EXPECT_EQ(card.t, (p.d - 1) / 2);
        EXPECT_EQ(std::vector<unsigned>(card.codewords_of_weight, card.codewords_of_weight + p.n + 1), p.weights) << p.name;
    }
    const explain::CodeCard golay = explain::code_card(tables_of(known("golay-24-12")));
    EXPECT_EQ(std::vector<unsigned>(golay.cosets_of_leader_weight, golay.cosets_of_leader_weight + 6),
              (std::vector<unsigned>{1, 24, 276, 2024, 1771, 0}));
    EXPECT_EQ(golay.held_of_leader_weight[4], 0u);
    EXPECT_EQ(golay.errors[4].detected, 10626u) << "every error of four bits detected";
    EXPECT_EQ(golay.within_spheres, 4096u * (1 + 24 + 276 + 2024));

    for (const KnownCode& code : {known("hamming-7-4"), known("3f,0xfc0,2A5", "13")}) {
        const explain::CodeCard card = explain::code_card(tables_of(code));
        const unsigned t = (code.d - 1) / 2;
        explain::ErrorsOfWeight counted[codes::MOST_LENGTH + 1];
        unsigned within = 0;
        for (uint32_t error = 0; error < (1u << code.n); ++error) {
            explain::ErrorsOfWeight& e = counted[weight(error)];
            ++e.patterns;
            const Nearest near = nearest(code, error);
            within += near.distance <= t;
            if (error == 0 || (near.distance <= t && near.codeword == 0)) ++e.corrected;
            else if (near.distance == 0) ++e.undetected;
            else if (near.distance > t) ++e.detected;
            else ++e.miscorrected;
        }
        EXPECT_EQ(card.within_spheres, within) << code.text;
        EXPECT_EQ(card.left_detected, (1u << code.n) - within) << code.text;
        for (unsigned w = 0; w <= code.n; ++w) {
            const explain::ErrorsOfWeight &a = card.errors[w], &b = counted[w];
            EXPECT_EQ(std::vector<unsigned>({a.patterns, a.corrected, a.detected, a.miscorrected, a.undetected}),
                      std::vector<unsigned>({b.patterns, b.corrected, b.detected, b.miscorrected, b.undetected}))
                << code.text << " weight " << w;
        }
    }
}

unsigned columns(const std::string& line) {
    unsigned count = 0;
    for (unsigned char c : line) count += (c & 0xC0) != 0x80;
    return count;
}

void expect_within_80(const std::string& text, const std::string& what) {
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(columns(text.substr(start, end - start)), explain::TABLE_COLUMNS) << what << ": " << text.substr(start, end - start);
}

// The texts fit 80 columns for the widest words (n = 24, n - k = 23) and
// the longest text; the TSV's fields take the digits of their bits.
TEST(ExplorerOtherCodes, TheTextsAndTheTsv) {
    for (const std::string& name : {"golay-24-12", "hamming-7-4", "repetition-3", "reed-muller-1-4", "800001"}) {
        explain::Settings settings;
        settings.text.assign(explain::most_characters(), 0xDB);
        settings.code = tables_of(known(name, name == "800001" ? "24" : ""));
        settings.noise = Noise::BSC;
        settings.flip_probability = 0.3;
        const explain::Table table = explain::explore(settings);
        std::string whys;
        for (const explain::Row& row : table.rows) whys += explain::why_text(table, row);
        expect_within_80(explain::text_table(settings, table, false) + whys + explain::card_text(settings.code), name);
    }
    explain::Settings settings;
    ASSERT_EQ(explain::read_text("Bo", settings.text), "");
    settings.code = tables_of(known("golay-24-12"));
    settings.noise = Noise::NONE;
    settings.hand_flips = {{0, 23}};
    const std::string tsv = explain::tsv_table(explain::explore(settings));
    // "B" is 42h, "o" 6Fh: data bits 0 to 11 are 42h and the low half of 6Fh.
    const std::string first = tsv.substr(tsv.find('\n') + 1, tsv.find('\n', tsv.find('\n') + 1) - tsv.find('\n') - 1);
    EXPECT_EQ(first.substr(0, first.find('\t', first.find('\t') + 1)), "0\tf42");
    const explain::Table table = explain::explore(settings);
    EXPECT_EQ(first, "0\tf42\t" + explain::hex_of_bits(table.rows[0].sent, 24) + "\t" +
                         explain::hex_of_bits(table.rows[0].sent ^ 0x800000, 24) + "\t800000\t" +
                         explain::hex_of_bits(table.rows[0].syndrome, 12) + "\t800000\t" +
                         explain::hex_of_bits(table.rows[0].sent, 24) + "\tcorrected\t1\t1\t000000\t0");
    // Every field of every row the digits of its bits: k, n, n - k.
    for (const KnownCode& code : the_codes()) {
        explain::Settings noisy;
        ASSERT_EQ(explain::read_text("Bonjour", noisy.text), "");
        noisy.code = tables_of(code);
        noisy.hand_flips = {{0, 0}};
        const std::string rows = explain::tsv_table(explain::explore(noisy));
        const size_t data = (code.k + 3) / 4, word = (code.n + 3) / 4, checks = (code.n - code.k + 3) / 4;
        const std::vector<size_t> widths = {0, data, word, word, word, checks, 0, word, 0, 0, 0, word, 0};
        size_t line_start = rows.find('\n') + 1;
        for (size_t end; (end = rows.find('\n', line_start)) != std::string::npos; line_start = end + 1) {
            const std::string line = rows.substr(line_start, end - line_start);
            std::vector<std::string> fields;
            for (size_t at = 0, tab; at <= line.size(); at = tab + 1) {
                tab = line.find('\t', at);
                if (tab == std::string::npos) tab = line.size();
                fields.push_back(line.substr(at, tab - at));
            }
            ASSERT_EQ(fields.size(), widths.size()) << line;
            for (size_t f = 0; f < widths.size(); ++f)
                if (widths[f] != 0) EXPECT_EQ(fields[f].size(), widths[f]) << code.text << ": " << line;
            if (fields[6] != "none") EXPECT_EQ(fields[6].size(), word) << line;
        }
    }
    EXPECT_EQ(table.rows[1].character, 0x006u) << "o's high half, then 8 zero bits of padding";
    std::string shown = explain::text_table(settings, table, false);
    for (char& c : shown) c = c == '\n' ? ' ' : c;
    EXPECT_NE(shown.find("padded with 8 zero bits"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Text decoded: Bo "), std::string::npos) << shown;
    EXPECT_EQ(explain::carried_bits(1, 12, 2).size(), 1u);
    EXPECT_EQ(explain::carried_bits(1, 12, 3)[1].last_bit, 7u);
}

// The title's rate, in lowest terms where it takes them; a code without
// redundancy has the rate 1.
TEST(ExplorerOtherCodes, TheRateInLowestTerms) {
    const struct {
        const char *code, *length, *rate;
    } cases[] = {{"hamming-7-4", "", "rate 4/7."},     {"golay-24-12", "", "rate 12/24 = 1/2."},
                 {"repetition-3", "", "rate 1/3."},    {"reed-muller-1-4", "", "rate 5/16."},
                 {"3,1", "2", "rate 2/2 = 1."}};
    for (const auto& c : cases) {
        explain::Settings settings;
        ASSERT_EQ(explain::read_text("A", settings.text), "");
        settings.code = tables_of(known(c.code, c.length));
        settings.noise = Noise::NONE;
        const std::string shown = explain::text_table(settings, explain::explore(settings), false);
        EXPECT_NE(shown.substr(0, shown.find('\n')).find(c.rate), std::string::npos) << c.code << ": " << shown;
    }
}

// What --code and --length refuse, each a line naming the fault.
TEST(ExplorerOtherCodes, BadCodesAreNamed) {
    struct Case {
        std::string code, length, named;
    };
    const Case cases[] = {
        {"3,5,6", "", "independent"}, {"3,3", "", "independent"}, {"1000000", "", "24"},
        {"3,5", "25", "over 24"},     {"1ff", "8", "wider"},       {"", "", "no generator rows"},
        {"xyz", "", "hexadecimal"},   {"0x,3", "", "hexadecimal"}, {"golay-24-12", "23", "length 24"},
        {"3", "x", "not a length"},       {"3", "1", "under"},          {"1,2,4,8,10,20,40,80,100,200,400,800,1000", "", "12"},
    };
    for (const Case& c : cases) {
        explain::CodeTables tables;
        const std::string problem = explain::read_code(c.code, c.length, tables);
        EXPECT_NE(problem.find(c.named), std::string::npos) << c.code << " " << c.length << ": " << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        EXPECT_EQ(tables, nullptr);
    }
    explain::CodeTables tables;
    EXPECT_EQ(explain::read_code("program", "", tables), "");
    EXPECT_EQ(tables, nullptr) << "the program's code: the core's functions";
    EXPECT_NE(explain::noise_problem(Noise::PROGRAM, tables_of(known("hamming-7-4"))), "");
    EXPECT_EQ(explain::noise_problem(Noise::PROGRAM, nullptr), "");
}

}  // namespace
