// The explorer's model: see explain_model.h.
#include "explain_model.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "CODE/code.h"
#include "decimal_text.h"
#include "main/main.h"
#include "platform/linux/shown_text.h"
#include "platform/pc/cp437.h"
#include "tools/common/random_streams.h"

namespace explain {

namespace {

// The random streams of the two seeded channels, one per character: a
// character's noise depends on the seed and its place alone.
enum : uint64_t { FLIPS_STREAM = 1, BSC_STREAM = 2 };

// Runs the core's two set-up routines once, the matrix before the syndrome table. The functions
// here that use the program's code call this first, directly or through all_codewords, so their
// callers need no set-up of their own. The flag is a plain static: the first call must not race
// with another thread's.
void make_code_ready() {
    static bool ready = false;
    if (ready) return;
    FINDBESTMATRIX();
    INITSYNDTABLE();
    ready = true;
}

// N different bits of a word's n, every set of N equally likely (a partial
// shuffle).
uint32_t flips_noise(uint32_t seed, unsigned index, unsigned flips, unsigned n) {
    // Keyed by seed, stream and index, so row 5 gets the same flips whether the text has 6
    // characters or 100.
    random_streams::RandomBits random(seed, FLIPS_STREAM, index, 0);
    uint8_t bits[codes::MOST_LENGTH];
    for (unsigned k = 0; k < n; ++k) bits[k] = static_cast<uint8_t>(k);
    uint32_t noise = 0;
    // Position k is swapped with a random one from k to n - 1, so a bit already used cannot come
    // up again. With n = 4 and 2 flips: picking place 2 first gives bit 2 and leaves 2,1,0,3;
    // picking place 2 again gives bit 0, and the noise is binary 0101. A count above n stops at n.
    for (unsigned k = 0; k < flips && k < n; ++k) {
        unsigned chosen = k + static_cast<unsigned>(random.next() % (n - k));
        uint8_t bit = bits[chosen];
        bits[chosen] = bits[k];
        bits[k] = bit;
        noise |= 1u << bit;
    }
    return noise;
}

// Each bit of a word's n, from bit 0 up, flipped with the probability.
uint32_t bsc_noise(uint32_t seed, unsigned index, double probability, unsigned n) {
    random_streams::RandomBits random(seed, BSC_STREAM, index, 0);
    uint32_t noise = 0;
    // One draw is taken per bit whether it flips or not, so the draw that decides a bit depends on
    // neither p nor the bits before it. With the same seed, raising p can add flips but removes
    // none.
    for (unsigned bit = 0; bit < n; ++bit)
        if (random.uniform_open_closed() <= probability) noise |= 1u << bit;
    return noise;
}

// PROGRAM gives 0 here because explore computes that noise itself from the whole text.
// explore_code has no such step, so callers must use noise_problem first to refuse PROGRAM with
// another code.
uint32_t channel_noise(const Settings& settings, unsigned index, unsigned n) {
    switch (settings.noise) {
        case Noise::FLIPS: return flips_noise(settings.seed, index, settings.flips, n);
        case Noise::BSC: return bsc_noise(settings.seed, index, settings.flip_probability, n);
        case Noise::NONE:
        case Noise::PROGRAM: break;
    }
    return 0;
}

// A value the user gave, quoted for a message, written out as every
// diagnostic shows what was typed (shown_text.h).
std::string quoted(const std::string& text) { return "'" + shown_text(text) + "'"; }

// A whole number of at most `most`, in the tools' one syntax; false for
// anything else.
bool read_whole_number(const std::string& text, unsigned long long most, unsigned long long& value) {
    // Parsed at 64 bits before the comparison with the limit, so a number too large for the
    // caller's type is refused rather than cut down. On failure value is left alone.
    uint64_t parsed;
    if (!decimal_text::parse_whole_number(text, parsed) || parsed > most) return false;
    value = parsed;
    return true;
}

// The next code point of UTF-8 at `place`, which it moves past: a
// surrogate's three bytes give the surrogate (read_text names it); -1 for
// what is not UTF-8 (overlong, beyond U+10FFFF, cut short).
long next_code_point(const std::string& text, size_t& place) {
    // Needs place to be inside the text. It moves past the lead byte at once, so the caller's loop
    // advances even on a bad byte.
    const unsigned char lead = static_cast<unsigned char>(text[place++]);
    if (lead < 0x80) return lead;
    // A continuation byte (0x80 to 0xBF) cannot lead and gets length 0. Leads above 0xF4 could
    // only give values beyond U+10FFFF.
    unsigned length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4) return -1;
    // Keeps the lead's payload bits. For the bytes C3 A9 the length is 2 and the mask 0x1F,
    // leaving 3; the loop then makes 3 * 64 + 0x29 = 0xE9, the letter é.
    long code_point = lead & (0x7F >> length);
    for (unsigned k = 1; k < length; ++k) {
        if (place >= text.size()) return -1;
        const unsigned char next = static_cast<unsigned char>(text[place]);
        if ((next & 0xC0) != 0x80) return -1;
        ++place;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    // The least value that needs each length, indexed by the length. C0 80 decodes to 0, under
    // 0x80, and is refused as overlong.
    static const long LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < LEAST[length] || code_point > 0x10FFFF) return -1;
    return code_point;
}

}  // namespace

// These names are also the command line's keywords: read_noise compares with them and command_line
// prints them, so changing one changes the option's syntax.
const char* noise_name(Noise noise) {
    switch (noise) {
        case Noise::NONE: return "none";
        case Noise::FLIPS: return "flips";
        case Noise::BSC: return "bsc";
        case Noise::PROGRAM: return "program";
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new noise is not handled.
    return "";
}

const char* outcome_name(Outcome outcome) {
    switch (outcome) {
        case Outcome::CLEAN: return "clean";
        case Outcome::CORRECTED: return "corrected";
        case Outcome::DETECTED: return "detected";
        case Outcome::MISCORRECTED: return "miscorrected";
        case Outcome::UNDETECTED: return "undetected";
    }
    return "";
}

// The line editor's buffer: a capacity byte, a count byte, the characters
// and the closing CR.
unsigned most_characters() { return BUFFER_SIZE - 3; }

// Compares with a marker rather than with 0, since zero is itself a possible error pattern: the
// one that changes nothing.
bool Row::pattern_found() const { return pattern != NO_PATTERN; }

// The order of the tests matters. A clean word and an undetected one both have syndrome 0, so
// equality with the word sent is asked first. Syndrome 0 must then come before the pattern tests,
// or a wrong codeword accepted as it stands would be taken for a miscorrection.
Outcome outcome_of(uint32_t sent, uint32_t received, uint32_t syndrome, bool pattern_found, uint32_t decoded) {
    if (received == sent) return Outcome::CLEAN;
    if (syndrome == 0) return Outcome::UNDETECTED;  // the received word is another codeword
    if (!pattern_found) return Outcome::DETECTED;
    return decoded == sent ? Outcome::CORRECTED : Outcome::MISCORRECTED;
}

// A null CodeTables stands for the program's own code throughout the model; anything else carries
// its own tables.
CodeShape shape_of(const CodeTables& code) {
    if (!code) return {WORD_BITS, 8};
    return {code->length(), code->dimension()};
}

std::string read_code(const std::string& text, const std::string& length, CodeTables& code, bool* length_at_fault) {
    unsigned long long given_length = 0;
    if (length_at_fault) *length_at_fault = true;
    // Read against a wide limit so that the messages can differ: 'abc' is not a length at all,
    // while 30 passes here and is answered with "is over" below.
    if (!length.empty() && !read_whole_number(length, UINT32_MAX, given_length))
        return quoted(length) + " is not a length from " + std::to_string(codes::LEAST_LENGTH) + " to " +
               std::to_string(codes::MOST_LENGTH);
    if (!length.empty() && given_length < codes::LEAST_LENGTH)
        return quoted(length) + " is under " + std::to_string(codes::LEAST_LENGTH);
    if (given_length > codes::MOST_LENGTH) return quoted(length) + " is over " + std::to_string(codes::MOST_LENGTH);
    // From here on a problem is put down to the rows or the name. An empty length leaves
    // given_length at 0, which tells code_from_text that none was given.
    if (length_at_fault) *length_at_fault = false;
    codes::LinearCode read;
    const std::string problem = codes::code_from_text(text, static_cast<unsigned>(given_length), read);
    if (!problem.empty()) return problem;
    // Asking for "program" by name gives the null pointer, so explore takes the core's own encoder
    // and decoder just as it does without --code. The caller's code is assigned only when the text
    // was read without a problem.
    if (read.name == "program") code = nullptr;
    else code = std::make_shared<const codes::LinearCodeTables>(read);
    return "";
}

unsigned rows_of_text(size_t characters, const CodeTables& code) {
    if (!code) return static_cast<unsigned>(characters);
    const size_t k = code->dimension();
    // Rounds up, so leftover bits get a padded word. Seven characters are 56 bits: with k = 4 that
    // makes 14 words, and with k = 11 it makes 6, the last of them mostly padding.
    return static_cast<unsigned>((8 * characters + k - 1) / k);
}

std::vector<CarriedBits> carried_bits(unsigned row, unsigned k, size_t characters) {
    std::vector<CarriedBits> runs;
    for (unsigned j = 0; j < k; ++j) {
        // Row r covers text bits k * r to k * r + k - 1. With k = 11, row 1 holds bits 11 to 21:
        // bits 3-7 of character 1, then bits 0-5 of character 2.
        const size_t bit = static_cast<size_t>(k) * row + j;
        // Past the text's end there is only padding, which belongs to no character and gets no
        // run.
        if (bit >= 8 * characters) break;
        const unsigned character = static_cast<unsigned>(bit / 8), character_bit = static_cast<unsigned>(bit % 8);
        // The bits come in rising order, so a character's bits are adjacent and extending the last
        // run is enough.
        if (!runs.empty() && runs.back().character == character) runs.back().last_bit = character_bit;
        else runs.push_back({character, character_bit, character_bit});
    }
    return runs;
}

std::string carried_text(const std::vector<uint8_t>& text, unsigned row, unsigned k) {
    std::string out;
    unsigned carried = 0;
    for (const CarriedBits& run : carried_bits(row, k, text.size())) {
        out += (out.empty() ? "" : ", ") + glyph(text[run.character]) + " (" + std::to_string(run.character) + ") " +
               (run.first_bit == run.last_bit
                    ? "bit " + std::to_string(run.first_bit)
                    : "bits " + std::to_string(run.first_bit) + "-" + std::to_string(run.last_bit));
        carried += run.last_bit - run.first_bit + 1;
    }
    // What the runs leave uncovered is padding. For "Bonjour" with k = 11, row 5 starts at bit 55
    // and reads "r (6) bit 7, 10 zero bits of padding".
    if (carried < k) out += ", " + std::to_string(k - carried) + (k - carried == 1 ? " zero bit" : " zero bits") + " of padding";
    return out;
}

std::string noise_problem(Noise noise, const CodeTables& code) {
    if (noise == Noise::PROGRAM && code)
        return "the noise program is the demonstration's own channel, of its 16-bit codewords: "
               "it is for the program's code alone";
    return "";
}

namespace {

// The 256 codewords, ENCODEBYTE's.
const Codeword* all_codewords() {
    // Encoded on the first call and kept, so the pointer returned stays valid for the whole run.
    // find_nearest uses it for every row and code_card for its weights.
    static Codeword codewords[256];
    static bool made = false;
    if (!made) {
        make_code_ready();
        for (unsigned data = 0; data < 256; ++data) codewords[data] = ENCODEBYTE(MATCODE, static_cast<uint8_t>(data));
        made = true;
    }
    return codewords;
}

void find_nearest(Row& row) {
    const Codeword* codewords = all_codewords();
    // One more than any distance two words can have, so the first codeword compared replaces it.
    row.nearest_distance = WORD_BITS + 1;
    row.nearest_count = 0;
    for (unsigned data = 0; data < 256; ++data) {
        const uint8_t distance = GETWORDWEIGHT(static_cast<uint16_t>(codewords[data] ^ row.received));
        // A closer codeword resets the count to 0 and the next line then counts it. Distances 5,
        // 3, 3, 4 end as distance 3, count 2. A count above 1 means that no single codeword is
        // nearest.
        if (distance < row.nearest_distance) row.nearest_distance = distance, row.nearest_count = 0;
        if (distance == row.nearest_distance) ++row.nearest_count;
    }
}

void find_nearest(Row& row, const codes::LinearCodeTables& code) {
    row.nearest_distance = static_cast<uint8_t>(code.length() + 1);
    row.nearest_count = 0;
    // The same search over the other code's list. It goes through the full list for each row, so
    // its cost grows with the number of codewords as well as with the text.
    for (const uint32_t codeword : code.codewords()) {
        const unsigned distance = codes::bit_count(codeword ^ row.received);
        if (distance < row.nearest_distance) row.nearest_distance = static_cast<uint8_t>(distance), row.nearest_count = 0;
        if (distance == row.nearest_distance) ++row.nearest_count;
    }
}

void add_to_summary(Summary& summary, const Row& row) {
    summary.bits_flipped += codes::bit_count(row.flipped());
    // The outcome's value is the index into words, so that array needs a place for each Outcome,
    // in the order of the enumeration.
    ++summary.words[static_cast<unsigned>(row.outcome)];
}

// The characters taken back from the words decoded, each right or wrong.
void count_characters(Table& table, const std::vector<uint8_t>& text) {
    // Reads decoded_text at every index of text, so it must already have the text's length and be
    // completely filled in.
    for (size_t c = 0; c < text.size(); ++c) {
        if (table.decoded_text[c] == text[c]) ++table.summary.characters_right;
        else ++table.summary.characters_wrong;
    }
}

// Another code at work: the text's bits cut into data words of k bits,
// each encoded, damaged, and decoded by the bounded syndrome decoder.
Table explore_code(const Settings& settings) {
    // Dereferenced without a test: explore comes here only when settings.code is set.
    const codes::LinearCodeTables& code = *settings.code;
    const unsigned n = code.length(), k = code.dimension();
    const std::vector<uint8_t>& text = settings.text;
    Table table;
    table.code = settings.code;
    table.shape = shape_of(settings.code);
    table.rows.resize(rows_of_text(text.size(), settings.code));
    const size_t text_bits = 8 * text.size();
    for (unsigned w = 0; w < table.rows.size(); ++w) {
        Row& row = table.rows[w];
        row.index = w;
        row.character = 0;
        for (unsigned j = 0; j < k; ++j) {
            // Bits are taken from the lowest of each byte upwards. With k = 4, the letter B (0x42)
            // becomes data word 2 and then data word 4.
            const size_t bit = static_cast<size_t>(k) * w + j;
            // Bits beyond the text are left at 0, which is the padding of the last word.
            if (bit < text_bits && ((text[bit / 8] >> (bit % 8)) & 1)) row.character |= 1u << j;
        }
        row.sent = code.encode(row.character);
        // The word's index keys the random stream here, so with k = 4 a character's two words are
        // damaged independently.
        row.noise = channel_noise(settings, w, n);
        row.by_hand = 0;
    }
    // Done between the two loops, when every row exists and none has been decoded. The indexes
    // must be below the row count and the bits below n, as read_hand_flips checks.
    for (const HandFlip& flip : settings.hand_flips) table.rows[flip.index].by_hand ^= 1u << flip.bit;
    // Must start at zero, because the loop below only sets bits and one character can be put
    // together from several words.
    table.decoded_text.assign(text.size(), 0);
    for (Row& row : table.rows) {
        // XOR means that a hand flip on a bit the noise also flipped puts that bit back as it was
        // sent.
        row.received = row.sent ^ row.noise ^ row.by_hand;
        row.syndrome = code.syndrome(row.received);
        // Every syndrome has a leader, but only those that the bounded decoder lists count as
        // entries. The rest get NO_PATTERN, which outcome_of turns into detected.
        row.pattern = code.bounded_lists(row.syndrome) ? code.leader(row.syndrome) : NO_PATTERN;
        const codes::LinearDecoded decoded = codes::decode_bounded(code, row.received);
        row.decoded = decoded.codeword;
        row.decoded_data = decoded.message;
        row.outcome = outcome_of(row.sent, row.received, row.syndrome, row.pattern_found(), row.decoded);
        find_nearest(row, code);
        add_to_summary(table.summary, row);
        // The cutting above in reverse, at the same bit positions. Padding bits are skipped, so
        // damage confined to them makes no character wrong. A wrong word can spoil each character
        // it carries bits of.
        for (unsigned j = 0; j < k; ++j) {
            const size_t bit = static_cast<size_t>(k) * row.index + j;
            if (bit < text_bits && ((row.decoded_data >> j) & 1))
                table.decoded_text[bit / 8] = static_cast<uint8_t>(table.decoded_text[bit / 8] | (1u << (bit % 8)));
        }
    }
    count_characters(table, text);
    return table;
}

}  // namespace

Table explore(const Settings& settings) {
    if (settings.code) return explore_code(settings);
    make_code_ready();
    const unsigned count = static_cast<unsigned>(settings.text.size());
    // The core takes the count as 16 bits. read_text has already limited the text to
    // most_characters(), so the cast loses nothing for text read that way.
    std::vector<Codeword> sent(count);
    ENCODE(settings.text.data(), sent.data(), static_cast<uint16_t>(count));
    // The picture demonstration's call: count term 0, origin 0, so that a
    // character's damage depends on its value and place, not on the length.
    std::vector<Codeword> program_noise(sent);
    // The channel damages the words in place, so it works on a copy; the XOR with sent further
    // down then leaves just the bits it flipped.
    if (settings.noise == Noise::PROGRAM)
        ADDNOISERAF(program_noise.data(), static_cast<uint16_t>(count), 0, PICTURE_NOISE_MIX_TERM, 0);

    Table table;
    table.shape = shape_of(nullptr);
    table.rows.resize(count);
    for (unsigned k = 0; k < count; ++k) {
        Row& row = table.rows[k];
        row.index = k;
        row.character = settings.text[k];
        row.sent = sent[k];
        // With any noise but PROGRAM the copy is unchanged and channel_noise supplies the flips
        // instead.
        row.noise = settings.noise == Noise::PROGRAM ? static_cast<uint32_t>(program_noise[k] ^ sent[k])
                                                     : channel_noise(settings, k, WORD_BITS);
        row.by_hand = 0;
    }
    for (const HandFlip& flip : settings.hand_flips) table.rows[flip.index].by_hand ^= 1u << flip.bit;

    table.decoded_text.resize(count);
    for (Row& row : table.rows) {
        row.received = row.sent ^ row.noise ^ row.by_hand;
        const uint16_t received = static_cast<uint16_t>(row.received);
        row.syndrome = GETSYND(received);
        const uint16_t pattern = GETSYNDANT(static_cast<uint8_t>(row.syndrome));
        // Turns the core's 16-bit "not found" value into the model's own marker, so that
        // pattern_found works the same way for both kinds of code.
        row.pattern = pattern == SYNDROME_NOT_FOUND ? static_cast<uint32_t>(NO_PATTERN) : pattern;
        // Decoded by the core itself rather than by applying the pattern found above, so the row
        // shows what the program really does with the word.
        row.decoded = DECODEBYTE(received);
        // The data byte is the low byte of a codeword of this code; why_of relies on the same
        // layout.
        row.decoded_data = row.decoded & 0xFF;
        row.outcome = outcome_of(row.sent, row.received, row.syndrome, row.pattern_found(), row.decoded);
        find_nearest(row);
        add_to_summary(table.summary, row);
        table.decoded_text[row.index] = static_cast<uint8_t>(row.decoded_data);
    }
    count_characters(table, settings.text);
    return table;
}

CodeRows code_rows() {
    make_code_ready();
    CodeRows rows = {};
    // Row k is the codeword of one data bit, from the top down: row 0 encodes 0x80 and row 7
    // encodes 0x01.
    for (unsigned k = 0; k < 8; ++k) rows.generator[k] = ENCODEBYTE(MATCODE, static_cast<uint8_t>(0x80 >> k));
    for (unsigned bit = 0; bit < WORD_BITS; ++bit) {
        // A word with one bit set has H's column for that bit as its syndrome, so the 16 columns
        // are read off the decoder and turned into rows. If bit 3 gave 0x81, bit 3 would be set in
        // rows 0 and 7.
        const uint8_t syndrome = GETSYND(static_cast<uint16_t>(1u << bit));
        for (unsigned k = 0; k < 8; ++k)
            if ((syndrome >> (7 - k)) & 1) rows.parity_check[k] = static_cast<uint16_t>(rows.parity_check[k] | (1u << bit));
    }
    return rows;
}

// The syndrome is linear, so the columns of the flipped bits XOR to the syndrome of the word
// received. why_of builds its explanation on that.
uint8_t check_column(unsigned bit) {
    make_code_ready();
    return GETSYND(static_cast<uint16_t>(1u << bit));
}

std::string rows_added(uint8_t data) {
    if (data == 0) return "= 0 (no row)";
    std::string out = "=";
    for (int bit = 7; bit >= 0; --bit)
        if ((data >> bit) & 1) out += (out.size() == 1 ? " d" : "+d") + std::to_string(bit);
    return out;
}

GeneralRows general_rows(const codes::LinearCodeTables& code) {
    GeneralRows rows;
    rows.generator = code.code().rows;
    rows.parity_check = code.parity_check_rows();
    return rows;
}

namespace {

// H·r = H·c ⊕ H·e = H·e, its blanks unbreakable.
const char* const SYNDROME_EQUATION =
    "H\u00B7r\u00A0=\u00A0H\u00B7c\u00A0\u2295\u00A0H\u00B7e\u00A0=\u00A0H\u00B7e";

// A word turned into another codeword, or received as one: the codeword
// chosen and how far it is, and the codeword at fault with what it adds.
template <typename WordText, typename CodewordText>
std::vector<std::string> anatomy(const Row& row, WordText word, CodewordText adds) {
    // Shared by both why_of functions, which pass in how to print a word and how to describe a
    // codeword's data. Clean, corrected and detected words return an empty list.
    const std::string flipped_weight = std::to_string(codes::bit_count(row.flipped()));
    // The sum of two codewords is a codeword, so what separates the word sent from the word chosen
    // is one too. The two distances show why the decoder preferred the wrong word.
    if (row.outcome == Outcome::MISCORRECTED)
        return {"chose " + word(row.decoded) + ": " + std::to_string(codes::bit_count(row.repaired())) +
                    " from what was received, the word sent " + flipped_weight,
                "sent XOR decoded " + word(row.difference()) + ", a codeword of weight " +
                    std::to_string(codes::bit_count(row.difference())) + " " + adds(row.difference())};
    // Syndrome 0 with flipped bits means that the flips themselves form a codeword.
    if (row.outcome == Outcome::UNDETECTED)
        return {"the flips " + word(row.flipped()) + ": a codeword of weight " + flipped_weight + " " +
                adds(row.flipped())};
    return {};
}

}  // namespace

Why why_of(const Row& row) {
    Why why;
    // Goes from the top bit down, so the columns are listed in the order in which the word is
    // written.
    for (int bit = 15; bit >= 0; --bit) {
        if (!((row.flipped() >> bit) & 1)) continue;
        const uint8_t column = check_column(static_cast<unsigned>(bit));
        why.columns.push_back({static_cast<unsigned>(bit), column});
        why.columns_xor ^= column;
    }
    // Compares the XOR of the columns with the syndrome that the decoder computed, so the two
    // routes check each other and a disagreement would appear in the text.
    why.syndrome = why.columns.empty()
                       ? "No bit flipped: the word received is the codeword sent, and every check passes (syndrome 00)."
                       : "GETSYND(" + hex4(row.received) + "), the syndrome of the word received, is " +
                             hex2(row.syndrome) + (why.columns_xor == row.syndrome ? ": the same" : ": NOT the same") +
                             ", for " + SYNDROME_EQUATION + " (c, the codeword sent, passes every check).";
    // Three endings are needed because an entry can be found in three cases: the repair reaches
    // the word sent, it reaches another codeword, or syndrome 0 leaves a wrong codeword untouched.
    if (row.pattern_found())
        why.entry = "The table's entry for " + hex2(row.syndrome) + ": the error " + hex4(row.pattern) + ", so " +
                    hex4(row.received) + " XOR " + hex4(row.pattern) + " = " + hex4(row.decoded) +
                    (row.outcome == Outcome::MISCORRECTED ? ", another codeword than the one sent."
                     : row.outcome == Outcome::UNDETECTED ? ": the word received, another codeword."
                                                          : ", the word sent.");
    else
        why.entry = "No entry of the table holds " + hex2(row.syndrome) +
                    ": no error of one or two bits gives it, and the word is left as received (detected).";
    // The cast keeps the low byte, the codeword's data, and rows_added then names the generator
    // rows that make it up.
    why.anatomy = anatomy(row, hex4, [](uint32_t codeword) { return rows_added(static_cast<uint8_t>(codeword)); });
    return why;
}

Why why_of(const Table& table, const Row& row) {
    // Rows of the program's code go to the function above, so a caller can pass any table explore
    // made without asking which code it used.
    if (!table.code) return why_of(row);
    const codes::LinearCodeTables& code = *table.code;
    const unsigned n = code.length(), checks = code.redundancy();
    const auto word = [n](uint32_t value) { return hex_of_bits(value, n); };
    Why why;
    for (int bit = static_cast<int>(n) - 1; bit >= 0; --bit) {
        if (!((row.flipped() >> bit) & 1)) continue;
        // The column comes from this code's tables; check_column would give the one of the
        // program's code.
        const uint32_t column = code.syndrome(1u << bit);
        why.columns.push_back({static_cast<unsigned>(bit), column});
        why.columns_xor ^= column;
    }
    const std::string syndrome = hex_of_bits(row.syndrome, checks);
    why.syndrome = why.columns.empty()
                       ? "No bit flipped: the word received is the codeword sent, and every check passes (syndrome " +
                             syndrome + ")."
                       : "The syndrome of the word received, " + word(row.received) + ", is " + syndrome +
                             (why.columns_xor == row.syndrome ? ": the same" : ": NOT the same") + ", for " +
                             SYNDROME_EQUATION + " (c, the codeword sent, passes every check).";
    // The number of bits the code corrects is printed as such here, where the program's version
    // has "one or two" in its wording.
    const std::string t = std::to_string(code.corrects());
    // An entry exists only within t bits, which is why its error is called the coset's one word of
    // that weight: two such words would differ by a codeword lighter than d. The other branch
    // gives the leader's weight to show how far outside that limit the coset lies.
    if (row.pattern_found())
        why.entry = "The table's entry for " + syndrome + ": the error " + word(row.pattern) + ", its coset's one word of " +
                    t + (code.corrects() == 1 ? " bit or fewer, so " : " bits or fewer, so ") + word(row.received) +
                    " XOR " + word(row.pattern) + " = " +
                    word(row.decoded) +
                    (row.outcome == Outcome::MISCORRECTED ? ", another codeword than the one sent."
                     : row.outcome == Outcome::UNDETECTED ? ": the word received, another codeword."
                                                          : ", the word sent.");
    else
        why.entry = "No entry of the table holds " + syndrome + ": no error of " + t +
                    (code.corrects() == 1 ? " bit or fewer" : " bits or fewer") + " gives it (its lightest words have " +
                    std::to_string(code.leader_weight(row.syndrome)) +
                    "), and the word is left as received (detected).";
    const unsigned k = code.dimension();
    why.anatomy = anatomy(row, word, [&code, k](uint32_t codeword) {
        return "(data " + hex_of_bits(code.message_of(codeword), k) + ")";
    });
    return why;
}

namespace {

void count_outcome(ErrorsOfWeight& errors, Outcome outcome) {
    switch (outcome) {
        case Outcome::CLEAN:
        // A clean word counts as corrected, so that the four counts add up to the number of
        // patterns for weight 0 as well.
        case Outcome::CORRECTED: ++errors.corrected; break;
        case Outcome::DETECTED: ++errors.detected; break;
        case Outcome::MISCORRECTED: ++errors.miscorrected; break;
        case Outcome::UNDETECTED: ++errors.undetected; break;
    }
}

}  // namespace

CodeCard code_card(const CodeTables& code) {
    if (!code) return code_card();
    const codes::LinearCodeTables& tables = *code;
    CodeCard card;
    card.n = tables.length();
    card.k = tables.dimension();
    card.d = tables.distance();
    card.t = tables.corrects();
    for (unsigned w = 0; w <= card.n; ++w) card.codewords_of_weight[w] = tables.weight_distribution()[w];
    // There is one coset per syndrome. It is counted under its leader's weight, and again as held
    // when the decoder has an entry for it; the gap between the two counts is what gets detected.
    for (uint32_t syndrome = 0; syndrome < tables.syndromes(); ++syndrome) {
        ++card.cosets_of_leader_weight[tables.leader_weight(syndrome)];
        if (tables.bounded_lists(syndrome)) ++card.held_of_leader_weight[tables.leader_weight(syndrome)];
    }
    // Every word once, as an error on the word of data 0 (the outcome of an
    // error is the same on every codeword).
    for (uint32_t error = 0; error < (1u << card.n); ++error) {
        const codes::LinearDecoded decoded = codes::decode_bounded(tables, error);
        if (decoded.left_as_received) ++card.left_detected;
        else ++card.within_spheres;
        ErrorsOfWeight& errors = card.errors[codes::bit_count(error)];
        ++errors.patterns;
        // The word of data 0 is the zero codeword, so the error itself is the word received and is
        // passed as such.
        count_outcome(errors, outcome_of(0, error, tables.syndrome(error), !decoded.left_as_received, decoded.codeword));
    }
    return card;
}

const CodeCard& code_card() {
    static CodeCard card;
    // n is 0 until the card is filled in, which makes it the mark of a finished card. Later calls
    // return the same object.
    if (card.n != 0) return card;
    const Codeword* codewords = all_codewords();
    card.n = WORD_BITS;
    card.k = 8;
    // Starts above any possible weight, so the first codeword of nonzero data replaces it.
    card.d = WORD_BITS + 1;
    for (unsigned data = 0; data < 256; ++data) {
        const unsigned weight = GETWORDWEIGHT(codewords[data]);
        ++card.codewords_of_weight[weight];
        // In a linear code the least distance between codewords equals the least weight of a
        // nonzero one, so 255 weights stand in for comparing every pair. Data 0 is left out
        // because its weight of 0 would win.
        if (data != 0 && weight < card.d) card.d = weight;
    }
    // Half the distance, rounded down after taking 1 off: d = 5 and d = 6 both give t = 2, since
    // spheres of radius 2 do not meet in either case.
    card.t = (card.d - 1) / 2;
    // Every word once: as an error on the word of data byte 0, and as a
    // member of its syndrome's coset.
    uint8_t lightest[256];
    for (unsigned syndrome = 0; syndrome < 256; ++syndrome) lightest[syndrome] = WORD_BITS + 1;
    const uint16_t sent = codewords[0];
    for (uint32_t word = 0; word < 65536; ++word) {
        const uint16_t error = static_cast<uint16_t>(word);
        const uint8_t weight = GETWORDWEIGHT(error);
        const uint16_t received = static_cast<uint16_t>(sent ^ error);
        // The word sent passes every check, so this is also the error's own syndrome, and its
        // weight can be compared within that coset.
        const uint8_t syndrome = GETSYND(received);
        const uint16_t pattern = GETSYNDANT(syndrome);
        // After all 65536 words this holds the weight of the coset's lightest member, found
        // without relying on the syndrome table.
        if (weight < lightest[syndrome]) lightest[syndrome] = weight;
        if (pattern == SYNDROME_NOT_FOUND) ++card.left_detected;
        else ++card.within_spheres;
        ErrorsOfWeight& errors = card.errors[weight];
        ++errors.patterns;
        count_outcome(errors, outcome_of(sent, received, syndrome, pattern != SYNDROME_NOT_FOUND, DECODEBYTE(received)));
    }
    // Has to follow the loop over all the words, since lightest is final only then.
    for (unsigned syndrome = 0; syndrome < 256; ++syndrome) {
        ++card.cosets_of_leader_weight[lightest[syndrome]];
        if (GETSYNDANT(static_cast<uint8_t>(syndrome)) != SYNDROME_NOT_FOUND) ++card.held_of_leader_weight[lightest[syndrome]];
    }
    return card;
}

std::string read_text(const std::string& utf8, std::vector<uint8_t>& text) {
    std::vector<uint8_t> bytes;
    for (size_t place = 0; place < utf8.size();) {
        const size_t start = place;
        const long code_point = next_code_point(utf8, place);
        if (code_point < 0) return "the text is not well-formed UTF-8";
        // bytes.size() is the number of characters accepted so far, so messages give the position
        // in characters, from 0, and not in bytes of UTF-8.
        const std::string character = "character " + std::to_string(bytes.size());
        if (code_point == 0) return character + " is NUL (U+0000), which the explorer does not take";
        if (code_point >= 0xD800 && code_point < 0xE000) {
            char name[10];
            snprintf(name, sizeof name, "U+%04lX", code_point);
            return character + " is a lone surrogate (" + name + "), half of a pair: no character";
        }
        // Negative for a character the line cannot take. The message quotes its original bytes
        // from start to place.
        const int byte = cp437_typed_byte(static_cast<uint32_t>(code_point));
        if (byte < 0) {  // named too, for one that shows as nothing (a BOM, a combining mark)
            char name[10];
            snprintf(name, sizeof name, "U+%04lX", code_point);
            return quoted(utf8.substr(start, place - start)) + " (" + name + ", " + character +
                   ") is not a character the demonstration's line takes (code page 437)";
        }
        bytes.push_back(static_cast<uint8_t>(byte));
    }
    // The length is judged after conversion, so é counts once although it takes two bytes of
    // UTF-8. The caller's text is replaced only when no problem was found.
    const std::string problem = text_length_problem(bytes.size());
    if (problem.empty()) text = bytes;
    return problem;
}

// The empty text is refused here, which gives the index messages further down at least one row to
// name.
std::string text_length_problem(size_t characters) {
    if (characters == 0) return "the text is empty: give 1 to " + std::to_string(most_characters()) + " characters";
    if (characters > most_characters())
        return "the text has " + std::to_string(characters) + " characters; the demonstration's line takes " +
               std::to_string(most_characters()) + " at most";
    return "";
}

std::string read_noise(const std::string& text, Noise& noise) {
    for (Noise candidate : {Noise::NONE, Noise::FLIPS, Noise::BSC, Noise::PROGRAM}) {
        if (text == noise_name(candidate)) {
            noise = candidate;
            return "";
        }
    }
    return quoted(text) + " is no noise: none, flips, bsc or program";
}

std::string read_flips(const std::string& text, unsigned& flips, unsigned bits) {
    unsigned long long value;
    // The limit is the word's length itself, so flipping every bit is allowed, as is flipping
    // none.
    if (!read_whole_number(text, bits, value))
        return quoted(text) + " is not a number of bits from 0 to " + std::to_string(bits);
    flips = static_cast<unsigned>(value);
    return "";
}

std::string read_probability(const std::string& text, double& probability) {
    double value;
    // Written as a negated range so that a value which compares false with everything (NaN) is
    // refused too.
    if (!decimal_text::parse_decimal(text, value) || !(value >= 0 && value <= 1))
        return quoted(text) + " is not a probability from 0 to 1";
    probability = value;
    return "";
}

std::string read_seed(const std::string& text, uint32_t& seed) {
    unsigned long long value;
    if (!read_whole_number(text, UINT32_MAX, value)) return quoted(text) + " is not a seed from 0 to 4294967295";
    seed = static_cast<uint32_t>(value);
    return "";
}

std::string read_character_index(const std::string& text, unsigned characters, unsigned& index, const char* what) {
    unsigned long long value;
    // Any 32-bit number passes here, so that one too large for the text gets the message below
    // with the valid range. That message needs characters to be at least 1.
    if (!read_whole_number(text, UINT32_MAX, value)) return quoted(text) + " is not a character's index (from 0)";
    if (value >= characters)
        return quoted(text) + ": the text has " + std::to_string(characters) + " " + what + ", 0 to " +
               std::to_string(characters - 1);
    index = static_cast<unsigned>(value);
    return "";
}

std::string read_hand_flips(const std::string& text, unsigned characters, std::vector<HandFlip>& flips,
                            unsigned bits) {
    const bool program = bits == WORD_BITS;  // its rows are characters
    std::vector<HandFlip> read;
    size_t start = 0;
    // For "0:3,2:15" start goes 0, 4, 9, and 9 is past the length of 8. With a trailing comma
    // start equals the length, so one more, empty item is read and refused.
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        unsigned long long index, bit;
        // The bit is limited to bits - 1 while the index is limited only by its type; an index
        // past the last row has its own message below.
        if (colon == std::string::npos || !read_whole_number(item.substr(0, colon), UINT32_MAX, index) ||
            !read_whole_number(item.substr(colon + 1), bits - 1, bit))
            return quoted(item) + " is not a flip I:B (a " + (program ? "character" : "word") +
                   " from 0, a bit from 0 to " + std::to_string(bits - 1) + ")";
        if (index >= characters)
            return quoted(item) + ": the text has " + std::to_string(characters) +
                   (program ? " characters, 0 to " : " words, 0 to ") + std::to_string(characters - 1);
        read.push_back({static_cast<unsigned>(index), static_cast<unsigned>(bit)});
        start = end + 1;
    }
    // Added only once the whole list has been read, so a bad item leaves the caller's flips
    // untouched, and lists from earlier --flip options are kept.
    flips.insert(flips.end(), read.begin(), read.end());
    return "";
}

std::string probability_text(double probability) {
    char text[32];
    // Finds the shortest text that reads back as the same double: 0.1 needs one digit and 0.25
    // two. Seventeen digits are enough for any double, so the loop ends with an exact text.
    for (int digits = 1; digits <= 17; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, probability);
        if (strtod(text, nullptr) == probability) break;
    }
    return text;
}

std::string glyph(uint8_t byte) {
    uint8_t utf8[CP437_UTF8_MOST_BYTES];
    const unsigned count = cp437_to_utf8(byte, utf8);
    return std::string(reinterpret_cast<const char*>(utf8), count);
}

std::string hex_of_bits(uint32_t word, unsigned bits) {
    char text[16];
    // One hex digit per four bits, rounded up: 16 bits give 4 digits and 5 bits give 2. Zero bits
    // still give one digit, so that a code without parity checks shows a syndrome of 0.
    snprintf(text, sizeof text, "%0*x", static_cast<int>(bits == 0 ? 1 : (bits + 3) / 4), word);
    return text;
}

std::string hex4(uint32_t word) { return hex_of_bits(word, 16); }
std::string hex2(uint32_t byte) { return hex_of_bits(byte, 8); }

std::string bits_text(uint32_t word, unsigned bits) {
    std::string out;
    // Highest bit first, so the digits line up with the hexadecimal form; the bit numbered 0 is
    // the rightmost.
    for (int bit = static_cast<int>(bits) - 1; bit >= 0; --bit) out += ((word >> bit) & 1) ? '1' : '0';
    return out;
}

std::string bits16(uint32_t word) { return bits_text(word, 16); }
std::string bits8(uint32_t byte) { return bits_text(byte, 8); }

namespace {

// A word for a POSIX shell: as it is when nothing in it is special, else
// quoted.
std::string shell_word(const std::string& text) {
    // Empty text is not plain: unquoted it would vanish from the command line, so it becomes a
    // pair of quotes.
    bool plain = !text.empty();
    // Only listed ASCII characters pass as plain. Blanks, shell operators and the bytes of
    // accented letters lead to quoting.
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == ',' || c == ':' || c == '/' || c == '@' || c == '%' || c == '+' || c == '=' || c == '-'))
            plain = false;
    if (plain) return text;
    std::string quoted_text = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, is written with a
    // backslash and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted_text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted_text + "'";
}

}  // namespace

// Writes out only the options that the chosen noise uses, so that the result passes the checks on
// mismatched options when it is run again.
std::string command_line(const Settings& settings) {
    std::string command = "ecc16-explain ";
    if (settings.code) {
        const codes::LinearCode& code = settings.code->code();
        command += "--code " + shell_word(code.name);
        bool named = false;
        // A code that is not in the named list is given by its rows, which need not show their
        // full length, so --length is added for it.
        for (unsigned k = 0; k < codes::NAMED_CODE_COUNT; ++k) named = named || code.name == codes::NAMED_CODES[k].name;
        if (!named) command += " --length " + std::to_string(code.length);
        command += " ";
    }
    command += "--noise ";
    command += noise_name(settings.noise);
    if (settings.noise == Noise::FLIPS) command += " --flips " + std::to_string(settings.flips);
    if (settings.noise == Noise::BSC) command += " --p " + probability_text(settings.flip_probability);
    if (settings.noise == Noise::FLIPS || settings.noise == Noise::BSC)
        command += " --seed " + std::to_string(settings.seed);
    // All hand flips go into one --flip, the first after the option's name and the rest after
    // commas, as in --flip 0:3,2:15.
    for (size_t k = 0; k < settings.hand_flips.size(); ++k)
        command += (k == 0 ? " --flip " : ",") + std::to_string(settings.hand_flips[k].index) + ":" +
                   std::to_string(settings.hand_flips[k].bit);
    std::string text;
    for (uint8_t byte : settings.text) text += glyph(byte);
    // Without the "--" a text that starts with a dash would be read as an option. Shell quoting
    // does not help, as the program does not see the quotes.
    if (!text.empty() && text[0] == '-') command += " --";
    return command + " " + shell_word(text);
}

}  // namespace explain
