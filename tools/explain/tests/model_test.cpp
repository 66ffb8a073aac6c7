// The explorer's model held against facts of the code computed here from
// its published generator rows alone (never from the core's encoder): every
// error of one or two bits corrected; of the 560 errors of three bits, the
// ones a brute-force nearest-codeword search puts within distance 2 of
// another codeword miscorrected to exactly that codeword, the rest detected
// (240 and 320); every weight-5 codeword added undetected; the program's
// noise always corrected. Then its noises, its matrices against the
// start-up report, its readers and its two texts (the table, the TSV).
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CODE/code.h"
#include "explain_model.h"
#include "support/capture.h"
#include "text_table.h"

namespace {

using explain::Noise;
using explain::Outcome;

// The parity byte of each data bit, 80h down to 01h, as published.
const uint8_t PUBLISHED_PARITY[8] = {0x8B, 0xC5, 0xE2, 0x71, 0xB8, 0x5C, 0x2E, 0x17};

// The code is linear, so the parity byte is the XOR of the published bytes of the data bits that
// are set. For A (41h), bits 40h and 01h give C5h ^ 17h = D2h, hence the word D241h: parity in the
// high byte, data in the low one. It must not call the core, or the tests would compare the
// encoder with itself.
uint16_t independent_codeword(uint8_t data) {
    uint8_t parity = 0;
    for (unsigned k = 0; k < 8; ++k)
        if (data & (0x80 >> k)) parity ^= PUBLISHED_PARITY[k];
    return static_cast<uint16_t>(parity << 8 | data);
}

unsigned weight(uint32_t word) { return static_cast<unsigned>(__builtin_popcount(word)); }

// The codewords nearest to a word, and their distance.
std::vector<uint16_t> nearest_codewords(uint16_t word, unsigned& distance) {
    // Brute force over all 256 codewords, with no use of syndromes. Several codewords can tie, so
    // the result is a list, and callers that need a single answer check its size.
    std::vector<uint16_t> nearest;
    // One more than the greatest distance two 16-bit words can have, so the first codeword tried
    // replaces it.
    distance = 17;
    for (unsigned data = 0; data < 256; ++data) {
        const uint16_t codeword = independent_codeword(static_cast<uint8_t>(data));
        const unsigned d = weight(codeword ^ word);
        // A closer codeword drops the earlier ties and lowers the distance first; the next test is
        // then true for it too, and that is where it is stored. The two lines have to stay in this
        // order.
        if (d < distance) nearest.clear(), distance = d;
        if (d == distance) nearest.push_back(codeword);
    }
    return nearest;
}

// Settings of a text of `count` copies of one character, with no noise.
explain::Settings copies(uint8_t character, size_t count) {
    // The noise is set to NONE because the default is FLIPS with two bits, which would mix with
    // the patterns that the tests put in by hand. A count of 0 gives an empty text for the caller
    // to fill.
    explain::Settings settings;
    settings.text.assign(count, character);
    settings.noise = Noise::NONE;
    return settings;
}

// Each error pattern by hand on its own copy of the character, in rows of
// at most the line's length.
std::vector<explain::Row> rows_of_patterns(uint8_t character, const std::vector<uint16_t>& patterns) {
    // The result keeps the order of the patterns, so rows[k] belongs to patterns[k] across the
    // batches. With a line of 197 characters, the 560 patterns of three bits take three batches:
    // 197, 197 and 166.
    std::vector<explain::Row> rows;
    for (size_t first = 0; first < patterns.size(); first += explain::most_characters()) {
        const size_t count = std::min<size_t>(explain::most_characters(), patterns.size() - first);
        explain::Settings settings = copies(character, count);
        // A hand flip names the character within its own batch, so the index given is k, while the
        // pattern is looked up at first + k.
        for (size_t k = 0; k < count; ++k)
            for (unsigned bit = 0; bit < 16; ++bit)
                if ((patterns[first + k] >> bit) & 1) settings.hand_flips.push_back({static_cast<unsigned>(k), bit});
        // Looping over the member of the returned Table keeps the whole temporary alive until the
        // loop ends.
        for (const explain::Row& row : explain::explore(settings).rows) rows.push_back(row);
    }
    return rows;
}

// The patterns come in ascending order. The counter is 32 bits wide because a uint16_t would wrap
// to 0 before reaching 65536 and the loop would not end.
std::vector<uint16_t> patterns_of_weight(unsigned bits) {
    std::vector<uint16_t> patterns;
    for (uint32_t pattern = 0; pattern < 65536; ++pattern)
        if (weight(pattern) == bits) patterns.push_back(static_cast<uint16_t>(pattern));
    return patterns;
}

TEST(ExplorerFacts, TheCoreEncodesAsThePublishedRows) {
    explain::Settings settings = copies(0, 0);
    // The three bytes skipped are the ones the line does not take. That leaves 252 bytes, and the
    // resize below cuts them to one line: with 197 characters, 01h to C8h without those three.
    for (unsigned data = 1; data < 256; ++data)
        if (data != 0x08 && data != 0x0A && data != 0x0D) settings.text.push_back(static_cast<uint8_t>(data));
    settings.text.resize(explain::most_characters());
    for (const explain::Row& row : explain::explore(settings).rows) {
        EXPECT_EQ(row.sent, independent_codeword(row.character)) << int(row.character);
        EXPECT_EQ(row.outcome, Outcome::CLEAN);
        EXPECT_EQ(row.decoded, row.sent);
        EXPECT_EQ(row.syndrome, 0);
    }
}

TEST(ExplorerFacts, EveryErrorOfOneOrTwoBitsIsCorrected) {
    for (uint8_t character : {uint8_t{'B'}, uint8_t{0xFF}, uint8_t{0x01}}) {
        // The 16 patterns of one bit come first, then the 120 of two, 136 in all, which fit in one
        // line of text.
        std::vector<uint16_t> patterns = patterns_of_weight(1);
        for (uint16_t pattern : patterns_of_weight(2)) patterns.push_back(pattern);
        ASSERT_EQ(patterns.size(), 136u);
        const std::vector<explain::Row> rows = rows_of_patterns(character, patterns);
        ASSERT_EQ(rows.size(), 136u);
        for (size_t k = 0; k < rows.size(); ++k) {
            // This checks the set-up before the decoder: the hand flips must have produced the
            // very pattern that the next expectations speak of.
            EXPECT_EQ(rows[k].flipped(), patterns[k]);
            EXPECT_EQ(rows[k].outcome, Outcome::CORRECTED) << std::hex << patterns[k];
            // Holds because the minimum distance is 5: two different errors of at most two bits
            // differ in at most four places, so they cannot share a syndrome, and the table can
            // name the error exactly.
            EXPECT_EQ(rows[k].pattern, patterns[k]) << "the table's pattern is the error itself";
            EXPECT_EQ(rows[k].decoded, independent_codeword(character));
        }
    }
}

TEST(ExplorerFacts, ThreeFlipsAreDetectedOrTurnedIntoTheNearestCodeword) {
    const uint8_t character = 'B';
    const uint16_t sent = independent_codeword(character);
    const std::vector<uint16_t> patterns = patterns_of_weight(3);
    ASSERT_EQ(patterns.size(), 560u);
    const std::vector<explain::Row> rows = rows_of_patterns(character, patterns);
    ASSERT_EQ(rows.size(), 560u);
    unsigned expected_detected = 0, expected_miscorrected = 0, detected = 0, miscorrected = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        unsigned distance;
        // The received word is rebuilt here from the independent codeword, not taken from the row,
        // so the expected outcome owes nothing to the model.
        const std::vector<uint16_t> nearest = nearest_codewords(static_cast<uint16_t>(sent ^ patterns[k]), distance);
        // The word sent is itself at distance 3, so the nearest distance is at most 3. A distance
        // of 2 or less therefore means another codeword, and the other branch means exactly 3.
        if (distance <= 2) {
            // Within the decoder's reach of another codeword, and of one only.
            ASSERT_EQ(nearest.size(), 1u);
            ASSERT_NE(nearest[0], sent);
            ++expected_miscorrected;
            EXPECT_EQ(rows[k].outcome, Outcome::MISCORRECTED) << std::hex << patterns[k];
            EXPECT_EQ(rows[k].decoded, nearest[0]);
        } else {
            ++expected_detected;
            EXPECT_EQ(rows[k].outcome, Outcome::DETECTED) << std::hex << patterns[k];
            EXPECT_EQ(rows[k].decoded, rows[k].received) << "left as received";
            EXPECT_FALSE(rows[k].pattern_found());
        }
        detected += rows[k].outcome == Outcome::DETECTED;
        miscorrected += rows[k].outcome == Outcome::MISCORRECTED;
    }
    // The totals follow from the code's weights. A three-bit error lies within 2 of another
    // codeword only when its bits are three of the five in a weight-5 codeword; there are 24 of
    // these with 10 triples each, so 240 are miscorrected and 560 - 240 = 320 detected.
    EXPECT_EQ(expected_detected, 320u);
    EXPECT_EQ(expected_miscorrected, 240u);
    EXPECT_EQ(detected, 320u);
    EXPECT_EQ(miscorrected, 240u);
}

TEST(ExplorerFacts, AWeightFiveCodewordAddedIsUndetected) {
    std::vector<uint16_t> weight_five;
    for (unsigned data = 1; data < 256; ++data) {
        const uint16_t codeword = independent_codeword(static_cast<uint8_t>(data));
        // In a linear code the XOR of two codewords is a codeword, so the smallest weight of a
        // non-zero codeword is also the smallest distance between any two.
        ASSERT_GE(weight(codeword), 5u) << "minimum distance 5";
        if (weight(codeword) == 5) weight_five.push_back(codeword);
    }
    EXPECT_EQ(weight_five.size(), 24u);
    const uint8_t character = 'o';
    const std::vector<explain::Row> rows = rows_of_patterns(character, weight_five);
    for (size_t k = 0; k < rows.size(); ++k) {
        // The sum of two codewords passes every check, so the syndrome is 0 although five bits are
        // wrong, and the decoder gives back the other codeword as it stands.
        EXPECT_EQ(rows[k].outcome, Outcome::UNDETECTED);
        EXPECT_EQ(rows[k].syndrome, 0);
        EXPECT_EQ(rows[k].decoded, independent_codeword(character) ^ weight_five[k]);
    }
}

// Part of the decoder's published edge cases: A (D241h) with three bits flipped.
TEST(ExplorerFacts, ThePublishedThreeBitCases) {
    explain::Settings settings = copies('A', 2);
    // The first word has data bits 0 to 2 flipped (0007h), the second parity bits 8 to 10 (0700h).
    // Data flips add their parity bytes in the syndrome: 17h ^ 2Eh ^ 5Ch = 65h. Parity flips show
    // in it directly: 07h.
    settings.hand_flips = {{0, 0}, {0, 1}, {0, 2}, {1, 8}, {1, 9}, {1, 10}};
    const explain::Table table = explain::explore(settings);
    EXPECT_EQ(table.rows[0].received, 0xD246);
    EXPECT_EQ(table.rows[0].syndrome, 0x65);
    EXPECT_EQ(table.rows[0].outcome, Outcome::DETECTED);
    EXPECT_EQ(table.rows[0].decoded, 0xD246);
    EXPECT_EQ(table.rows[1].received, 0xD541);
    EXPECT_EQ(table.rows[1].syndrome, 0x07);
    // Bit 0 contributes 17h and bit 12 contributes 10h, and 17h ^ 10h = 07h, so this two-bit
    // pattern explains the syndrome as well as the real three bits do. Applying it gives D541h ^
    // 1001h = C540h, a valid codeword with the wrong character.
    EXPECT_EQ(table.rows[1].pattern, 0x1001);
    EXPECT_EQ(table.rows[1].decoded, 0xC540);
    EXPECT_EQ(table.rows[1].outcome, Outcome::MISCORRECTED);
    // Both words wrong, and both characters: A became F and @.
    EXPECT_EQ(table.summary.bits_flipped, 6u);
    EXPECT_EQ(table.summary.words[unsigned(Outcome::DETECTED)], 1u);
    EXPECT_EQ(table.summary.words[unsigned(Outcome::MISCORRECTED)], 1u);
    EXPECT_EQ(table.summary.characters_wrong, 2u);
}

// Three parity bits flipped and left as received: a word detected, its
// character right.
TEST(ExplorerFacts, AWordDetectedCanKeepItsCharacter) {
    explain::Settings settings = copies('A', 1);
    for (uint16_t pattern : patterns_of_weight(3)) {
        // Only patterns confined to the parity byte are of use: with the data byte untouched, a
        // word left as received still carries its character.
        if (pattern & 0x00FF) continue;
        // The settings are reused for each pattern, and flips left from the last one would add to
        // the new ones or cancel them.
        settings.hand_flips.clear();
        for (unsigned bit = 8; bit < 16; ++bit)
            if ((pattern >> bit) & 1) settings.hand_flips.push_back({0, bit});
        const explain::Table table = explain::explore(settings);
        // Some of these triples are miscorrected, as 0700h is in the test above, so the search
        // goes on to the first one detected and stops there.
        if (table.rows[0].outcome != Outcome::DETECTED) continue;
        EXPECT_EQ(table.summary.characters_right, 1u);
        EXPECT_EQ(table.summary.characters_wrong, 0u);
        return;
    }
    FAIL() << "no three parity bits are detected";
}

// Every byte the line takes, through the demonstration's channel as the
// picture demonstration calls it (count term 0): a word is clean exactly
// when the low four bits of its byte are 0, else two bits flipped and
// corrected.
TEST(ExplorerNoise, TheProgramsNoiseIsAlwaysCorrected) {
    std::vector<uint8_t> taken;
    for (unsigned byte = 0; byte < 256; ++byte)
        if (byte != 0x08 && byte != 0x0A && byte != 0x0D) taken.push_back(static_cast<uint8_t>(byte));
    // The 253 bytes go through in slices of 100, 100 and 53, each short enough for one line.
    for (size_t first = 0; first < taken.size(); first += 100) {
        explain::Settings settings;
        settings.noise = Noise::PROGRAM;
        settings.text.assign(taken.begin() + static_cast<long>(first),
                             taken.begin() + static_cast<long>(std::min(first + 100, taken.size())));
        for (const explain::Row& row : explain::explore(settings).rows) {
            if ((row.character & 0x0F) == 0) {
                EXPECT_EQ(row.outcome, Outcome::CLEAN) << int(row.character);
            } else {
                EXPECT_EQ(weight(row.flipped()), 2u) << int(row.character);
                EXPECT_EQ(row.outcome, Outcome::CORRECTED) << int(row.character);
            }
        }
    }
}

TEST(ExplorerNoise, FlipsFlipExactlyNBitsFromTheSeed) {
    explain::Settings settings = copies('e', explain::most_characters());
    settings.noise = Noise::FLIPS;
    // Both ends are included: 0 flips and 16 flips each have a single possible pattern, so there
    // the check on variety asks only for more than 0.
    for (unsigned flips = 0; flips <= 16; ++flips) {
        settings.flips = flips;
        std::set<uint16_t> patterns;
        for (const explain::Row& row : explain::explore(settings).rows) {
            EXPECT_EQ(weight(row.noise), flips);
            patterns.insert(row.noise);
        }
        // C(16, N) sets of positions: 197 draws find most of the 120 of two.
        unsigned sets = 1;
        // Builds C(16, N) one factor at a time. Each product is itself a binomial coefficient, so
        // the division leaves no remainder: for two flips, 16 / 1 = 16, then 16 * 15 / 2 = 120,
        // and more than 90 different patterns are required.
        for (unsigned k = 0; k < flips; ++k) sets = sets * (16 - k) / (k + 1);
        EXPECT_GT(patterns.size(), std::min(sets, 197u) * 3 / 4) << "positions vary along the text";
    }
    // The loop above ended at 16 flips, where every seed gives FFFFh. Three flips leave 560
    // possible patterns, so two seeds should agree by chance in less than one of 197 places.
    settings.flips = 3;
    const explain::Table first = explain::explore(settings);
    settings.seed = 2;
    const explain::Table second = explain::explore(settings);
    unsigned same = 0;
    for (size_t k = 0; k < first.rows.size(); ++k) same += first.rows[k].noise == second.rows[k].noise;
    EXPECT_LT(same, 10u) << "another seed, other positions";
    // A character's noise depends on the seed and its place, not on the
    // rest of the text.
    settings.seed = 1;
    // Both the length and one character change here, while the seed returns to that of the first
    // table, so the first five noise patterns must come out the same.
    settings.text.resize(5);
    settings.text[2] = 'x';
    const explain::Table shorter = explain::explore(settings);
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(shorter.rows[k].noise, first.rows[k].noise);
}

TEST(ExplorerNoise, TheBinarySymmetricChannel) {
    explain::Settings settings = copies('e', explain::most_characters());
    settings.noise = Noise::BSC;
    settings.flip_probability = 0;
    // The two ends of the range are exact, not merely likely: probability 0 may flip no bit at all
    // and probability 1 must flip all 16.
    for (const explain::Row& row : explain::explore(settings).rows) EXPECT_EQ(row.outcome, Outcome::CLEAN);
    settings.flip_probability = 1;
    for (const explain::Row& row : explain::explore(settings).rows) EXPECT_EQ(row.noise, 0xFFFF);
    // Over 197 x 16 bits at p = 0.25 the count of flips is binomial: mean
    // 788, standard deviation 24.4; the seed is fixed, so this is no gamble.
    settings.flip_probability = 0.25;
    unsigned flipped = explain::explore(settings).summary.bits_flipped;
    // Five standard deviations, rounded up to 25 each, on either side of the mean: the count must
    // lie strictly between 663 and 913.
    EXPECT_GT(flipped, 788u - 5 * 25);
    EXPECT_LT(flipped, 788u + 5 * 25);
}

TEST(ExplorerNoise, FlipsByHandAreOnTopAndABitNamedTwiceIsFlippedBack) {
    explain::Settings settings = copies('B', 3);
    settings.noise = Noise::FLIPS;
    settings.flips = 2;
    const explain::Table noisy = explain::explore(settings);
    // Character 0 gets one extra flip (bit 3, mask 0008h), character 1 none as a control, and
    // character 2 the same bit twice, which must cancel.
    settings.hand_flips = {{0, 3}, {2, 15}, {2, 15}};
    const explain::Table table = explain::explore(settings);
    EXPECT_EQ(table.rows[0].received, noisy.rows[0].received ^ 0x0008);
    // The channel's noise is kept apart from the flips by hand; only the received word shows both.
    EXPECT_EQ(table.rows[0].noise, noisy.rows[0].noise);
    EXPECT_EQ(table.rows[1].received, noisy.rows[1].received);
    EXPECT_EQ(table.rows[2].received, noisy.rows[2].received);
}

// The rows shown above the table are the start-up report's, and the
// parity checks are a parity-check matrix of the code: every codeword
// passes all eight, and each single bit fails a different set.
TEST(ExplorerMatrices, TheReportsRowsAndTheParityChecks) {
    const explain::CodeRows rows = explain::code_rows();
    const std::string report = capture_console([] { AFFICHERMAT(); });
    std::string expected;
    for (unsigned k = 0; k < 8; ++k) {
        EXPECT_EQ(rows.generator[k], independent_codeword(static_cast<uint8_t>(0x80 >> k)));
        // The report prints the data byte first and the parity byte after it, the reverse of their
        // places in the word, and ends each line with \n\r. One empty line closes it.
        expected += explain::bits8(static_cast<uint8_t>(rows.generator[k])) + " " +
                    explain::bits8(static_cast<uint8_t>(rows.generator[k] >> 8)) + "\n\r";
    }
    EXPECT_EQ(report, expected + "\n\r");
    std::set<unsigned> columns;
    // A check passes when the codeword has an even number of set bits under the row's mask, so the
    // weight modulo 2 must be 0.
    for (unsigned data = 0; data < 256; ++data)
        for (unsigned k = 0; k < 8; ++k)
            EXPECT_EQ(weight(independent_codeword(static_cast<uint8_t>(data)) & rows.parity_check[k]) % 2, 0u);
    for (unsigned bit = 0; bit < 16; ++bit) {
        unsigned column = 0;
        // Collects one bit's column with row 0 ending in bit 7, the order of the syndrome, so the
        // column is the syndrome that an error in that bit alone gives. Sixteen different non-zero
        // columns mean that each single error can be told from the others and from no error.
        for (unsigned k = 0; k < 8; ++k) column = column << 1 | ((rows.parity_check[k] >> bit) & 1);
        EXPECT_NE(column, 0u);
        columns.insert(column);
    }
    EXPECT_EQ(columns.size(), 16u);
}

TEST(ExplorerReaders, GoodAndBadValues) {
    struct Case {
        const char* what;
        const char* text;
        bool good;
    };
    const Case cases[] = {
        {"noise", "none", true}, {"noise", "program", true}, {"noise", "Flips", false}, {"noise", "", false},
        {"flips", "0", true}, {"flips", "16", true}, {"flips", "17", false}, {"flips", "-1", false},
        {"flips", "2.0", true}, {"flips", "1e1", true}, {"flips", "2e1", false}, {"flips", "2.5", false},
        {"flips", "", false}, {"flips", "99999999999999999999999", false},
        {"p", "0", true}, {"p", "1", true}, {"p", "0.5", true}, {"p", "1e-3", true}, {"p", "1.01", false},
        {"p", "-0.1", false}, {"p", "nan", false}, {"p", "inf", false}, {"p", " 0.1", false}, {"p", "0.1x", false},
        {"p", "", false}, {"p", "0x1p-4", false}, {"p", "\t0.1", false}, {"p", "0.1\n", false}, {"p", "1e-400", false}, {"seed", "0", true}, {"seed", "4294967295", true}, {"seed", "4294967296", false},
        {"seed", "-1", false}, {"seed", "+1", false}, {"seed", "", false},
        // Whole numbers in the one syntax every tool reads (the lab's --seed too).
        {"seed", "1e3", true}, {"seed", "4.294967295e9", true}, {"seed", "4.294967296e9", false},
        {"seed", "1.5", false}, {"seed", "1e-3", false}, {"seed", "0x10", false}, {"seed", " 5", false},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        explain::Noise noise;
        unsigned flips;
        double p;
        uint32_t seed;
        const std::string problem = what == "noise" ? explain::read_noise(c.text, noise)
                                    : what == "flips" ? explain::read_flips(c.text, flips)
                                    : what == "p"     ? explain::read_probability(c.text, p)
                                                      : explain::read_seed(c.text, seed);
        EXPECT_EQ(problem.empty(), c.good) << what << " '" << c.text << "': " << problem;
    }
    double p = -1;
    EXPECT_EQ(explain::read_probability("-0", p), "");
    EXPECT_FALSE(signbit(p)) << "-0 is read as 0, as the lab reads it";
    EXPECT_EQ(explain::probability_text(p), "0");
    uint32_t seed = 7;
    EXPECT_NE(explain::read_seed("12x", seed), "");
    EXPECT_EQ(seed, 7u) << "a bad value leaves the setting alone";
    EXPECT_EQ(explain::read_seed("1e3", seed), "");
    EXPECT_EQ(seed, 1000u);
}

TEST(ExplorerReaders, TheTextIsWhatTheLineTakes) {
    std::vector<uint8_t> text;
    EXPECT_EQ(explain::read_text("Bonjour", text), "");
    EXPECT_EQ(text, (std::vector<uint8_t>{'B', 'o', 'n', 'j', 'o', 'u', 'r'}));
    EXPECT_EQ(explain::read_text("\xC3\xA9\xE2\x98\xBA\xE2\x8C\x82", text), "");  // é ☺ ⌂
    EXPECT_EQ(text, (std::vector<uint8_t>{0x82, 0x01, 0x7F}));
    EXPECT_EQ(explain::read_text(std::string(197, 'a'), text), "");
    for (const std::string bad : {std::string(""), std::string(198, 'a'), std::string("\xE2\x82\xAC"),  // €
                                  std::string("\xE2\x97\x98"),   // ◘, the glyph of BS
                                  std::string("a\nb"), std::string("\xC3"), std::string("\xC0\xA9"),  // overlong
                                  std::string("\xED\xA0\x80"),  // a surrogate
                                  std::string("\xF4\x90\x80\x80")}) {
        text = {'x'};
        EXPECT_NE(explain::read_text(bad, text), "") << bad;
        EXPECT_EQ(text, (std::vector<uint8_t>{'x'}));
    }
    EXPECT_NE(explain::read_text("\xE2\x82\xAC", text).find("'\xE2\x82\xAC'"), std::string::npos)
        << "the message names the character";
    // A character the line cannot take, a terminal could act on: written
    // out as every diagnostic writes what was typed.
    // Each refused character named with its code point and place, for
    // those that show as nothing or as part of another.
    const struct {
        std::string text;
        const char* message;
    } refused[] = {
        {"A\xC2\x9B" "2J", "'\\xc2\\x9b' (U+009B, character 1)"},
        {"\xCC\x81", "'\xCC\x81' (U+0301, character 0)"},  // a combining mark alone
        {"e\xCC\x81", "'\xCC\x81' (U+0301, character 1)"},
        {"\xEF\xBB\xBF" "Ab", "'\xEF\xBB\xBF' (U+FEFF, character 0)"},  // a byte order mark
        {"Ab\xEF\xBF\xBD", "'\xEF\xBF\xBD' (U+FFFD, character 2)"},
        {"\xF0\x9F\x98\x80", "'\xF0\x9F\x98\x80' (U+1F600, character 0)"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(explain::read_text(c.text, text),
                  std::string(c.message) + " is not a character the demonstration's line takes (code page 437)");
    // What the page's field can hold and no command line can: a NUL, a
    // lone surrogate (its three bytes as a UTF-16 text gives them), each
    // named with its place, never cut short or read as another character.
    struct Named {
        std::string text;
        const char* message;
    };
    const Named named[] = {
        {std::string("A\0B", 3), "character 1 is NUL (U+0000), which the explorer does not take"},
        {"AB\xED\xA0\x80" "B", "character 2 is a lone surrogate (U+D800), half of a pair: no character"},
        {"\xED\xBF\xBF", "character 0 is a lone surrogate (U+DFFF), half of a pair: no character"},
    };
    for (const Named& c : named) {
        text = {'x'};
        EXPECT_EQ(explain::read_text(c.text, text), c.message);
        EXPECT_EQ(text, (std::vector<uint8_t>{'x'}));
    }
}

TEST(ExplorerReaders, FlipsByHand) {
    std::vector<explain::HandFlip> flips;
    // For seven characters the valid indexes are 0 to 6, so 6:15 is the last bit of the last
    // character.
    EXPECT_EQ(explain::read_hand_flips("0:3,0:9,6:15", 7, flips), "");
    ASSERT_EQ(flips.size(), 3u);
    EXPECT_EQ(flips[2].index, 6u);
    EXPECT_EQ(flips[2].bit, 15u);
    // Reading is all or nothing: "0:3," starts with a good flip, yet the list must stay empty. 7:0
    // and 0:16 are each one past their limit.
    for (const char* bad : {"7:0", "0:16", "0", ":3", "0:", "0:3,", ",0:3", "a:b", "0:3:4", "-1:3", "0:-3"}) {
        std::vector<explain::HandFlip> untouched;
        EXPECT_NE(explain::read_hand_flips(bad, 7, untouched), "") << bad;
        EXPECT_TRUE(untouched.empty()) << bad;
    }
    EXPECT_EQ(explain::read_hand_flips("", 7, flips), "") << "no flips at all (the page's empty list)";
}

TEST(ExplorerTexts, TheTableFitsEightyColumnsAndColourIsOnlyColour) {
    explain::Settings settings;
    std::vector<uint8_t> all;
    // One line filled to its 197 characters, the last being FFh, whose eight set bits add every
    // generator row. The character set to 0 below is the opposite case, with no row to add.
    ASSERT_EQ(explain::read_text(std::string(196, 'x') + "\xC2\xA0", settings.text), "");  // FFh, all 8 rows
    settings.text[0] = 0;
    settings.noise = Noise::BSC;
    settings.flip_probability = 0.2;
    settings.seed = 4294967295u;
    // Flips on 196 characters, together with the ten-digit seed above, make the settings part of
    // the output long, which is where the width is most at risk.
    for (unsigned k = 0; k < 196; ++k) settings.hand_flips.push_back({k, k % 16});
    const explain::Table table = explain::explore(settings);
    const std::string plain = explain::text_table(settings, table, false);
    const std::string coloured = explain::text_table(settings, table, true);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    std::string stripped;
    for (size_t k = 0; k < coloured.size(); ++k) {
        if (coloured[k] == '\x1b') {
            // An escape sequence is taken to run up to the next m; the loop's own step then moves
            // past that letter.
            k = coloured.find('m', k);
            continue;
        }
        stripped += coloured[k];
    }
    EXPECT_EQ(stripped, plain);
    // Without this, a table that ignored the colour flag would pass the comparison above.
    EXPECT_NE(coloured, plain);
    size_t line_start = 0;
    unsigned lines = 0;
    // The loop runs one step past the text so that a last line without a newline is measured too;
    // the size is tested first, so that place is not read.
    for (size_t k = 0; k <= plain.size(); ++k) {
        if (k < plain.size() && plain[k] != '\n') continue;
        unsigned columns = 0;
        // Counts characters instead of bytes by passing over UTF-8 continuation bytes (10xxxxxx):
        // é is C3h A9h and counts as one column.
        for (size_t c = line_start; c < k; ++c) columns += (static_cast<unsigned char>(plain[c]) & 0xC0) != 0x80;
        EXPECT_LE(columns, explain::TABLE_COLUMNS) << plain.substr(line_start, k - line_start);
        line_start = k + 1;
        ++lines;
    }
    EXPECT_GT(lines, 2 * 197u);
}

TEST(ExplorerTexts, TheTsvRows) {
    explain::Settings settings = copies('A', 2);
    settings.hand_flips = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    EXPECT_EQ(explain::tsv_table(explain::explore(settings)),
              "index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome"
              "\tnearest_distance\tnearest_count\tdifference\tdifference_weight\n"
              "0\t41\td241\td246\t0007\t65\tnone\td246\tdetected\t3\t3\t0007\t3\n"
              "1\t41\td241\td240\t0001\t17\t0001\td241\tcorrected\t1\t1\t0000\t0\n");
}

// Every figure of the code's card against counts made here over all words
// from the published rows alone, with a nearest-codeword search of the
// test's own: a word within distance 2 of a codeword is decoded to it, any
// other detected.
TEST(ExplorerCard, EveryFigureIsAnIndependentCount) {
    const explain::CodeCard& card = explain::code_card();
    unsigned weights[17] = {}, lightest = 17;
    std::set<uint16_t> codewords;
    for (unsigned data = 0; data < 256; ++data) {
        const uint16_t codeword = independent_codeword(static_cast<uint8_t>(data));
        codewords.insert(codeword);
        ++weights[weight(codeword)];
        if (data != 0) lightest = std::min(lightest, weight(codeword));
    }
    EXPECT_EQ(std::vector<unsigned>({card.n, card.k, card.d, card.t}), std::vector<unsigned>({16, 8, lightest, (lightest - 1) / 2}));
    EXPECT_EQ(lightest, 5u);
    unsigned words_at_distance[17] = {}, within = 0;
    std::set<std::pair<unsigned, unsigned>> ties;  // of the words left detected: distance, nearest codewords
    unsigned patterns[17] = {}, corrected[17] = {}, detected[17] = {}, miscorrected[17] = {}, undetected[17] = {};
    const uint16_t sent = independent_codeword(0x5A);
    for (uint32_t word = 0; word < 65536; ++word) {
        unsigned distance;
        const std::vector<uint16_t> nearest = nearest_codewords(static_cast<uint16_t>(word), distance);
        ++words_at_distance[distance];
        if (distance <= 2) ++within;
        else ties.insert({distance, static_cast<unsigned>(nearest.size())});
        // The same word as an error on a codeword.
        const unsigned w = weight(word);
        const uint16_t received = static_cast<uint16_t>(sent ^ word);
        const std::vector<uint16_t> around = nearest_codewords(received, distance);
        ++patterns[w];
        if (word != 0 && codewords.count(static_cast<uint16_t>(word))) ++undetected[w];
        else if (distance > 2) ++detected[w];
        else if (around == std::vector<uint16_t>{sent}) ++corrected[w];
        else ++miscorrected[w];
    }
    EXPECT_EQ(within, 256u * (1 + 16 + 120)) << "the decoding spheres do not overlap";
    EXPECT_EQ(ties, (std::set<std::pair<unsigned, unsigned>>{{3, 2}, {3, 3}, {3, 4}, {4, 10}}))
        << "a word detected lies 3 from two to four codewords, or 4 from ten (as docs/explain.md says)";
    EXPECT_EQ(card.within_spheres, within);
    EXPECT_EQ(card.left_detected, 65536u - within);
    unsigned binomial = 1;
    for (unsigned w = 0; w <= 16; ++w) {
        EXPECT_EQ(card.codewords_of_weight[w], weights[w]) << "codewords of weight " << w;
        // Each coset holds 256 words; its leaders' weight is the distance
        // of its words to the nearest codeword.
        EXPECT_EQ(card.cosets_of_leader_weight[w] * 256, words_at_distance[w]) << "cosets of leader weight " << w;
        EXPECT_EQ(card.held_of_leader_weight[w], w <= 2 ? words_at_distance[w] / 256 : 0u) << w;
        const explain::ErrorsOfWeight& e = card.errors[w];
        EXPECT_EQ(e.patterns, binomial) << w;
        EXPECT_EQ(e.patterns, patterns[w]) << w;
        EXPECT_EQ(std::vector<unsigned>({e.corrected, e.detected, e.miscorrected, e.undetected}),
                  std::vector<unsigned>({corrected[w], detected[w], miscorrected[w], undetected[w]}))
            << "errors of weight " << w;
        binomial = binomial * (16 - w) / (w + 1);
    }
    // Published: 24 codewords of weight 5; of the 560 errors of three bits
    // 240 miscorrected; of weight 5, 2424 miscorrected and 24 undetected.
    EXPECT_EQ(card.codewords_of_weight[5], 24u);
    EXPECT_EQ(card.errors[3].miscorrected, 240u);
    EXPECT_EQ(card.errors[5].miscorrected, 2424u);
    EXPECT_EQ(card.errors[5].undetected, 24u);
    // The TSV: one row a weight, the same figures.
    const std::string tsv = explain::card_tsv();
    EXPECT_EQ(tsv.substr(0, tsv.find('\n')), "weight\tpatterns\tcorrected\tdetected\tmiscorrected\tundetected");
    EXPECT_NE(tsv.find("\n5\t4368\t0\t1920\t2424\t24\n"), std::string::npos) << tsv;
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 18);
    EXPECT_NE(explain::card_text().find("(n, k, d) = (16, 8, 5), t = 2, rate 8/16 = 1/2"), std::string::npos);
}

// A line's width on a terminal: one column a character.
unsigned columns(const std::string& line) {
    unsigned count = 0;
    for (unsigned char c : line) count += (c & 0xC0) != 0x80;
    return count;
}

// The columns a TSV row gives, by name.
std::vector<std::map<std::string, std::string>> tsv_rows(const std::string& tsv) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(tsv);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cells_in(line);
        for (std::string cell; std::getline(cells_in, cell, '\t');) cells.push_back(cell);
        lines.push_back(cells);
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (size_t k = 1; k < lines.size(); ++k) {
        std::map<std::string, std::string> row;
        for (size_t c = 0; c < lines[0].size() && c < lines[k].size(); ++c) row[lines[0][c]] = lines[k][c];
        rows.push_back(row);
    }
    return rows;
}

// The anatomy's columns of each TSV row against the test's own search: the
// distance to the nearest codewords and their count, sent XOR decoded and
// its weight; a word decoded to another codeword was within distance 2 of
// it, further from the word sent, the difference a codeword of weight 5
// or more; an undetected word's flips a codeword.
void expect_anatomy(const std::string& tsv, std::set<std::string>& outcomes_seen) {
    for (const auto& row : tsv_rows(tsv)) {
        const uint16_t sent = static_cast<uint16_t>(std::stoul(row.at("sent"), nullptr, 16));
        const uint16_t received = static_cast<uint16_t>(std::stoul(row.at("received"), nullptr, 16));
        const uint16_t decoded = static_cast<uint16_t>(std::stoul(row.at("decoded"), nullptr, 16));
        const std::string& outcome = row.at("outcome");
        const std::string what = row.at("index") + " " + row.at("received");
        unsigned distance;
        const std::vector<uint16_t> nearest = nearest_codewords(received, distance);
        EXPECT_EQ(row.at("nearest_distance"), std::to_string(distance)) << what;
        EXPECT_EQ(row.at("nearest_count"), std::to_string(nearest.size())) << what;
        const uint16_t difference = static_cast<uint16_t>(sent ^ decoded);
        EXPECT_EQ(row.at("difference"), explain::hex4(difference)) << what;
        EXPECT_EQ(row.at("difference_weight"), std::to_string(weight(difference))) << what;
        unsigned ignored;
        if (outcome == "miscorrected") {
            EXPECT_LE(weight(received ^ decoded), 2u) << what;
            EXPECT_GT(weight(received ^ sent), 2u) << what;
            EXPECT_EQ(nearest, std::vector<uint16_t>{decoded}) << what;
            EXPECT_EQ(nearest_codewords(difference, ignored), std::vector<uint16_t>{difference}) << "a codeword";
            EXPECT_GE(weight(difference), 5u) << what;
        } else if (outcome == "undetected") {
            EXPECT_EQ(decoded, received) << what;
            EXPECT_EQ(distance, 0u) << what;
            EXPECT_GE(weight(difference), 5u) << what;
        } else if (outcome == "detected") {
            EXPECT_GE(distance, 3u) << what;
        } else {
            EXPECT_EQ(difference, 0) << what;
            EXPECT_EQ(nearest, std::vector<uint16_t>{sent}) << what;
        }
        outcomes_seen.insert(outcome);
    }
}

// A five times, one row of each outcome by hand: clean, one flip, three
// flips detected, three miscorrected, the codeword of 01h added.
explain::Settings every_outcome() {
    explain::Settings settings = copies('A', 5);
    settings.hand_flips = {{1, 4}, {2, 0}, {2, 1}, {2, 2}, {3, 8}, {3, 9}, {3, 10}};
    for (unsigned bit = 0; bit < 16; ++bit)
        if ((independent_codeword(1) >> bit) & 1) settings.hand_flips.push_back({4, bit});
    return settings;
}

TEST(ExplorerAnatomy, TheNewColumnsOnHandMadeAndRandomRows) {
    // By hand: one row of each outcome, and every error of three and four
    // bits on another character.
    const explain::Table table = explain::explore(every_outcome());
    std::vector<Outcome> outcomes;
    for (const explain::Row& row : table.rows) outcomes.push_back(row.outcome);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::CLEAN, Outcome::CORRECTED, Outcome::DETECTED,
                                               Outcome::MISCORRECTED, Outcome::UNDETECTED}));
    std::set<std::string> seen;
    expect_anatomy(explain::tsv_table(table), seen);
    EXPECT_EQ(seen.size(), 5u);
    const std::string header = explain::tsv_table(table).substr(0, explain::tsv_table(table).find('\n'));
    EXPECT_EQ(header, "index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome"
                      "\tnearest_distance\tnearest_count\tdifference\tdifference_weight") << "the present ones unchanged";
    for (unsigned bits : {3u, 4u}) {
        std::vector<uint16_t> patterns = patterns_of_weight(bits);
        explain::Table all;
        all.rows = rows_of_patterns('z', patterns);
        expect_anatomy(explain::tsv_table(all), seen);
    }
    // Random: the channel at p = 0.3 over many seeds.
    seen.clear();
    explain::Settings random;
    random.text.assign(197, 0);
    for (unsigned k = 0; k < 197; ++k) random.text[k] = static_cast<uint8_t>(k * 37 + 11);
    random.noise = Noise::BSC;
    random.flip_probability = 0.3;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        random.seed = seed;
        expect_anatomy(explain::tsv_table(explain::explore(random)), seen);
    }
    EXPECT_EQ(seen.size(), 5u) << "every outcome among the random rows";
}

// The worked syndrome: the XOR of the flipped bits' columns is the
// syndrome of the word received, and the table's entry is the row's.
TEST(ExplorerWhy, TheColumnsXorToTheSyndrome) {
    const explain::Table table = explain::explore(every_outcome());
    for (const explain::Row& row : table.rows) {
        const std::string why = explain::why_text(row);
        uint8_t sum = 0;
        for (unsigned bit = 0; bit < 16; ++bit) {
            if (!((row.flipped() >> bit) & 1)) continue;
            sum ^= explain::check_column(bit);
            EXPECT_NE(why.find(std::string("bit ") + (bit < 10 ? " " : "") + std::to_string(bit) + "  " +
                               explain::bits8(explain::check_column(bit))), std::string::npos) << why;
        }
        EXPECT_EQ(sum, GETSYND(row.received));
        if (row.flipped() != 0) EXPECT_NE(why.find("XOR     " + explain::bits8(sum) + " = " + explain::hex2(sum)), std::string::npos) << why;
        EXPECT_EQ(why.find("NOT"), std::string::npos) << why;
        EXPECT_NE(why.find(row.pattern_found() ? "the error " + explain::hex4(row.pattern) : "No entry"), std::string::npos) << why;
        for (size_t start = 0, end; (end = why.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(columns(why.substr(start, end - start)), explain::TABLE_COLUMNS);
    }
    // The columns are H's: each bit's alone, 16 different and none zero,
    // and a codeword's columns XOR to 0.
    for (unsigned data = 0; data < 256; ++data) {
        uint8_t sum = 0;
        for (unsigned bit = 0; bit < 16; ++bit)
            if ((independent_codeword(static_cast<uint8_t>(data)) >> bit) & 1) sum ^= explain::check_column(bit);
        EXPECT_EQ(sum, 0) << data;
    }
}

// Colour needs three things at once: a true first argument, a second that is neither null, empty
// nor dumb, and a third that is null or empty. Each refused case breaks just one of them.
TEST(ExplorerTexts, ColourOnlyForATerminalThatTakesIt) {
    EXPECT_TRUE(explain::colour_wanted(true, "xterm-256color", nullptr));
    EXPECT_TRUE(explain::colour_wanted(true, "screen", ""));
    EXPECT_FALSE(explain::colour_wanted(false, "xterm-256color", nullptr));
    EXPECT_FALSE(explain::colour_wanted(true, "dumb", nullptr));
    EXPECT_FALSE(explain::colour_wanted(true, "", nullptr));
    EXPECT_FALSE(explain::colour_wanted(true, nullptr, nullptr));
    EXPECT_FALSE(explain::colour_wanted(true, "xterm", "1"));
}

}  // namespace
