// Small linear codes and the tables derived from them; see linear_code.h.
#include "linear_code.h"

#include <strings.h>

#include <algorithm>
#include <utility>

#include "CODE/code.h"

namespace codes {

namespace {

// Only blanks and tabs are cut. A line break stays in the piece, so parse_code_rows refuses it as
// not hexadecimal.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Zero is handled apart because __builtin_clz is undefined for it. 0x1F gives 32 - 27 = 5.
unsigned width_of(uint32_t value) { return value == 0 ? 0 : 32 - static_cast<unsigned>(__builtin_clz(value)); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rows 1, 2 and 4" (1-based) for the set bits of `rows`.
std::string row_list(uint32_t rows) {
    std::vector<unsigned> numbers;
    for (unsigned j = 0; j < 32; ++j)
        if ((rows >> j) & 1) numbers.push_back(j + 1);
    std::string text = numbers.size() == 1 ? "row " : "rows ";
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// An empty string means the length is within the limits.
std::string length_error(unsigned length) {
    if (length > MOST_LENGTH)
        return "the length " + std::to_string(length) + " is over " + std::to_string(MOST_LENGTH);
    if (length < LEAST_LENGTH)
        return "the length " + std::to_string(length) + " is under " + std::to_string(LEAST_LENGTH);
    return "";
}

}  // namespace

// Returns an empty string on success, else the message for the user. `code` is written only after
// the last check, so a refusal leaves it as it was. A `length` of 0 means that the widest row sets
// it.
std::string parse_code_rows(const std::string& text, unsigned length, LinearCode& code) {
    if (trimmed(text).empty()) return "no generator rows: give them in hexadecimal, separated by commas";
    if (length != 0 && !length_error(length).empty()) return length_error(length);
    std::vector<std::string> pieces;
    // Empty pieces are kept, so that "3,,5" or a trailing comma is reported as an empty row with
    // its number instead of being passed over.
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (pieces.size() > MOST_ROWS)
        return std::to_string(pieces.size()) + " rows: a code has at most " + std::to_string(MOST_ROWS);
    std::vector<uint32_t> rows;
    unsigned widest = 0;
    for (size_t j = 0; j < pieces.size(); ++j) {
        const std::string& piece = pieces[j];
        const std::string row_name = "row " + std::to_string(j + 1);
        if (piece.empty()) return row_name + " is empty";
        // The prefix is skipped only when something follows it: a bare "0x" keeps its x and is
        // refused as not hexadecimal.
        size_t at = piece.size() > 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X') ? 2 : 0;
        for (size_t i = at; i < piece.size(); ++i)
            if (hex_digit(piece[i]) < 0) return row_name + " (\"" + piece + "\") is not hexadecimal";
        while (at + 1 < piece.size() && piece[at] == '0') ++at;
        // Leading zeros are skipped by now, but for a last digit, so "000" counts as one digit and
        // padding never makes a row look too wide.
        const size_t digits = piece.size() - at;
        unsigned width;
        uint32_t value = 0;
        // More than 8 digits would overflow the 32-bit value, so the width comes from the digit
        // count and the top digit alone: 1FFFFFFFF has 9 digits, 4 * 8 + 1 = 33 bits. The value
        // stays 0, as no 32-bit row can hold such a width.
        if (digits > 8) {
            width = static_cast<unsigned>(4 * (digits - 1)) + width_of(static_cast<uint32_t>(hex_digit(piece[at])));
        } else {
            for (size_t i = at; i < piece.size(); ++i) value = value << 4 | static_cast<uint32_t>(hex_digit(piece[i]));
            width = width_of(value);
        }
        if (length == 0 && width > MOST_LENGTH)
            return row_name + " (" + piece + ") is " + std::to_string(width) + " bits wide: a code has at most " +
                   std::to_string(MOST_LENGTH);
        if (length != 0 && width > length)
            return row_name + " (" + piece + ") is " + std::to_string(width) + " bits wide, wider than the length " +
                   std::to_string(length);
        widest = std::max(widest, width);
        rows.push_back(value);
    }
    if (length == 0) {
        // The length is the highest set position of the rows plus one: 3,5 gives 3. A code whose
        // last positions are 0 in every row therefore needs its length given.
        length = widest;
        if (length < LEAST_LENGTH)
            return "the rows are " + std::to_string(length) + " bit wide: give a length of at least " +
                   std::to_string(LEAST_LENGTH);
    }
    // Elimination in the order given: a row that reduces to zero is the sum
    // of the rows recorded in its combination.
    struct Reduced {
        // `value` is the XOR of the given rows whose bits are set in `combination` (bit 0 for row
        // 1), and `pivot` is its lowest set bit.
        uint32_t value, combination;
        unsigned pivot;
    };
    // Each entry is 0 at the pivots of the entries before it. One pass in this order therefore
    // clears every pivot from a new row, as a later XOR cannot set an earlier pivot again.
    std::vector<Reduced> basis;
    for (size_t j = 0; j < rows.size(); ++j) {
        uint32_t value = rows[j], combination = 1u << j;
        for (const Reduced& b : basis)
            if ((value >> b.pivot) & 1) value ^= b.value, combination ^= b.combination;
        // For rows 3,5,6 the second is kept as 5 ^ 3 = 6 with combination 0b011. The third, 6,
        // then reduces to 0 with combination 0b111; without its own bit that leaves 0b011, so row
        // 3 is the sum of rows 1 and 2. With no other bit left, the row itself was zero.
        if (value == 0) {
            const uint32_t others = combination & ~(1u << j);
            if (others == 0) return "row " + std::to_string(j + 1) + " is zero: the rows must be independent";
            return "row " + std::to_string(j + 1) + (__builtin_popcount(others) == 1 ? " equals " : " is the sum of ") +
                   row_list(others) + ": the rows must be independent over GF(2)";
        }
        basis.push_back({value, combination, static_cast<unsigned>(__builtin_ctz(value))});
    }
    // The rows are stored as given, not as reduced, so bit j of a message still selects the row
    // that the user wrote at that place.
    code.name = trimmed(text);
    code.length = length;
    code.rows = rows;
    return "";
}

namespace {

// Rows by construction: the cyclic Golay code of generator polynomial
// x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1, extended by an overall parity
// bit; Reed-Muller RM(1, 4) as the all-ones word and the four coordinate
// functions of the positions 0..15; Hamming (7, 4) with the data bits at
// positions 0 to 3 and the parity bits p0 = d0 + d1 + d3, p1 = d0 + d2 + d3,
// p2 = d1 + d2 + d3 at 4 to 6, extended by an overall parity bit at 7.
const uint32_t GOLAY_GENERATOR = 0xC75;

// The generator is 12 bits wide, so the last shift, 11, ends at position 22. It has 7 ones, so
// each shift has odd weight and the parity bit at 23 is set in every row.
std::vector<uint32_t> golay_rows(bool extended) {
    std::vector<uint32_t> rows;
    for (unsigned i = 0; i < 12; ++i) rows.push_back(GOLAY_GENERATOR << i | (extended ? 1u << 23 : 0));
    return rows;
}

// The first three rows have weight 3 and gain 0x80, becoming 0xB1, 0xD2 and 0xE4; 0x78 has weight
// 4 and stays.
std::vector<uint32_t> hamming_rows(bool extended) {
    std::vector<uint32_t> rows = {0x31, 0x52, 0x64, 0x78};
    if (extended)
        for (uint32_t& row : rows)
            if (__builtin_popcount(row) % 2) row |= 0x80;
    return rows;
}

// Reads the rows off the encoder: the byte with only bit i set encodes to row i. These rows
// describe the code as far as ENCODEBYTE is linear over GF(2). The search comes before the
// encoding.
std::vector<uint32_t> program_rows() {
    FINDBESTMATRIX();
    std::vector<uint32_t> rows;
    for (unsigned bit = 0; bit < 8; ++bit) rows.push_back(ENCODEBYTE(MATCODE, static_cast<uint8_t>(1u << bit)));
    return rows;
}

}  // namespace

// Each name here needs its branch in named_code: named_code_summaries does not check the result
// when it looks the names up.
const NamedCode NAMED_CODES[] = {
    {"program", "the program's code, as its search finds it"},
    {"hamming-7-4", "Hamming code"},
    {"hamming-8-4", "extended Hamming code"},
    {"golay-23-12", "binary Golay code"},
    {"golay-24-12", "extended binary Golay code"},
    {"reed-muller-1-4", "first-order Reed-Muller code RM(1, 4)"},
    {"repetition-3", "each bit sent three times"},
};
const unsigned NAMED_CODE_COUNT = sizeof NAMED_CODES / sizeof NAMED_CODES[0];

// The match is exact, case included. An unknown name returns false before `code` is touched.
bool named_code(const std::string& name, LinearCode& code) {
    std::vector<uint32_t> rows;
    unsigned length;
    if (name == "program") rows = program_rows(), length = 16;
    else if (name == "hamming-7-4") rows = hamming_rows(false), length = 7;
    else if (name == "hamming-8-4") rows = hamming_rows(true), length = 8;
    else if (name == "golay-23-12") rows = golay_rows(false), length = 23;
    else if (name == "golay-24-12") rows = golay_rows(true), length = 24;
    else if (name == "reed-muller-1-4") rows = {0xFFFF, 0xAAAA, 0xCCCC, 0xF0F0, 0xFF00}, length = 16;
    else if (name == "repetition-3") rows = {0x7}, length = 3;
    else return false;
    code.name = name;
    code.length = length;
    code.rows = rows;
    return true;
}

namespace {

// A piece that is no name but has a hyphen, or begins a name, was meant
// as one.
bool meant_as_a_name(const std::string& piece) {
    // Asked only once parsing has failed, to choose the better message. No name begins with a
    // hexadecimal digit, so a valid row such as "a5" is never taken for a name, while "golay" or
    // "HAMM" is.
    LinearCode named;
    if (piece.empty() || named_code(piece, named)) return false;
    if (piece.find('-') != std::string::npos) return true;
    for (unsigned i = 0; i < NAMED_CODE_COUNT; ++i)
        if (strncasecmp(NAMED_CODES[i].name, piece.c_str(), piece.size()) == 0) return true;
    return false;
}

}  // namespace

// Names are tried first, which hides no row, as each name has letters outside hexadecimal. When a
// name's length does not match, `code` is already filled, so callers may use it only if the result
// is empty.
std::string code_from_text(const std::string& text, unsigned length, LinearCode& code) {
    if (named_code(trimmed(text), code)) {
        if (length != 0 && length != code.length)
            return "the code " + code.name + " has length " + std::to_string(code.length) + ", not " +
                   std::to_string(length);
        return "";
    }
    const std::string problem = parse_code_rows(text, length, code);
    if (problem.empty()) return "";
    // Goes over the pieces again only to improve the message: a mistyped name would otherwise be
    // reported as a bad row. Without a further comma the piece ends at the text's end, and the
    // next start lies past it, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = trimmed(text.substr(start, comma - start));
        if (meant_as_a_name(piece))
            return "'" + piece + "' is neither a code's name (--code list shows them) nor a row in hexadecimal";
        start = comma + 1;
    }
    return problem;
}

namespace {

// Indexed by message, bit j selecting rows[j]. Each codeword adds one row to an earlier one, the
// message without its lowest set bit: codewords[6] = codewords[4] ^ rows[1].
std::vector<uint32_t> all_codewords(const std::vector<uint32_t>& rows) {
    std::vector<uint32_t> codewords(size_t{1} << rows.size());
    codewords[0] = 0;
    for (uint32_t m = 1; m < codewords.size(); ++m)
        codewords[m] = codewords[m & (m - 1)] ^ rows[static_cast<unsigned>(__builtin_ctz(m))];
    return codewords;
}

}  // namespace

// Gauss-Jordan elimination that tries pivot positions in the given order, so earlier positions are
// preferred as information positions. The rows must be independent: the last loop reads an
// information position for each of the k rows. Rows 3,6 with n = 3 and rising order become 5,6,
// with information positions 0 and 1 and redundancy position 2.
Reduction reduce(const std::vector<uint32_t>& given, unsigned n, const std::vector<unsigned>& order) {
    const unsigned k = static_cast<unsigned>(given.size());
    Reduction reduction;
    reduction.rows = given;
    // Throughout, rows[j] is the XOR of the given rows set in combination[j], so every swap and
    // XOR below is done to both.
    reduction.combination.resize(k);
    for (unsigned j = 0; j < k; ++j) reduction.combination[j] = 1u << j;
    uint32_t information_mask = 0;
    for (unsigned position : order) {
        const unsigned done = static_cast<unsigned>(reduction.information.size());
        unsigned j = done;
        while (j < k && !((reduction.rows[j] >> position) & 1)) ++j;
        // No unused row has a one here, so the position depends on those already chosen and
        // becomes redundancy. Once k positions are chosen, all the others end here too.
        if (j == k) continue;
        std::swap(reduction.rows[j], reduction.rows[done]);
        std::swap(reduction.combination[j], reduction.combination[done]);
        // Rows above the pivot are cleared as well as those below, which leaves each information
        // position set in exactly one row.
        for (unsigned other = 0; other < k; ++other)
            if (other != done && ((reduction.rows[other] >> position) & 1)) {
                reduction.rows[other] ^= reduction.rows[done];
                reduction.combination[other] ^= reduction.combination[done];
            }
        reduction.information.push_back(position);
        information_mask |= 1u << position;
    }
    for (unsigned position = 0; position < n; ++position)
        if (!((information_mask >> position) & 1)) reduction.redundancy.push_back(position);
    auto redundancy_bits = [&](uint32_t word) {
        uint32_t bits = 0;
        for (size_t i = 0; i < reduction.redundancy.size(); ++i) bits |= ((word >> reduction.redundancy[i]) & 1) << i;
        return bits;
    };
    for (size_t i = 0; i < reduction.redundancy.size(); ++i)
        reduction.syndrome_of_position[reduction.redundancy[i]] = 1u << i;
    // An information position's syndrome is the redundancy part of its row. A systematic row then
    // sums to 0, its redundancy bits cancelling that share, and so does every codeword.
    for (unsigned j = 0; j < k; ++j)
        reduction.syndrome_of_position[reduction.information[j]] = redundancy_bits(reduction.rows[j]);
    return reduction;
}

// One table for each byte of a word, so a sum over up to 24 positions takes three lookups joined
// by XOR. Positions from n up add nothing, and their shares are not read.
void fill_parts(const uint32_t* share_of_position, unsigned n, uint32_t part_table[3][256]) {
    for (unsigned part = 0; part < 3; ++part)
        for (unsigned byte = 0; byte < 256; ++byte) {
            uint32_t sum = 0;
            for (unsigned bit = 0; bit < 8; ++bit)
                if ((byte >> bit) & 1 && 8 * part + bit < n) sum ^= share_of_position[8 * part + bit];
            part_table[part][byte] = sum;
        }
}


// In a linear code the least distance between two codewords is the least weight of a nonzero one,
// so message 0 is left out. The start value lies above any possible weight.
unsigned minimum_distance(const LinearCode& code) {
    unsigned least = code.length + 1;
    const std::vector<uint32_t> codewords = all_codewords(code.rows);
    for (size_t m = 1; m < codewords.size(); ++m) least = std::min(least, bit_count(codewords[m]));
    return least;
}

std::vector<CodeSummary> named_code_summaries() {
    std::vector<CodeSummary> summaries;
    for (unsigned i = 0; i < NAMED_CODE_COUNT; ++i) {
        LinearCode code;
        named_code(NAMED_CODES[i].name, code);
        summaries.push_back({&NAMED_CODES[i], code.length, static_cast<unsigned>(code.rows.size()), minimum_distance(code)});
    }
    return summaries;
}

std::string code_list_text() {
    std::string text;
    for (const CodeSummary& summary : named_code_summaries()) {
        std::string name = summary.named->name;
        std::string parameters = "(" + std::to_string(summary.length) + ", " + std::to_string(summary.dimension) +
                                 ", " + std::to_string(summary.distance) + ")";
        // resize would also cut a longer text. The longest name has 15 characters and the longest
        // parameters, such as (24, 12, 8), have 11, so both columns keep two blanks; a longer name
        // needs a wider column.
        name.resize(17, ' ');
        parameters.resize(13, ' ');
        text += name + parameters + summary.named->description + "\n";
    }
    return text;
}

LinearCodeTables::LinearCodeTables(const LinearCode& code)
    : code_(code), codeword_(all_codewords(code.rows)), weight_distribution_(code.length + 1) {
    const unsigned n = length(), k = dimension(), r = redundancy();
    distance_ = n + 1;
    for (size_t m = 0; m < codeword_.size(); ++m) {
        ++weight_distribution_[bit_count(codeword_[m])];
        if (m != 0) distance_ = std::min(distance_, bit_count(codeword_[m]));
    }

    std::vector<unsigned> rising(n);
    for (unsigned position = 0; position < n; ++position) rising[position] = position;
    const Reduction reduction = reduce(code.rows, n, rising);
    information_positions_ = reduction.information;
    redundancy_positions_ = reduction.redundancy;
    systematic_rows_ = reduction.rows;
    const uint32_t* syndrome_of_position = reduction.syndrome_of_position;
    // Summing the shares of a codeword's set information positions gives its message in terms of
    // the given rows. For rows 3,6 codeword 5 has only information position 0 set, whose
    // combination 0b11 is message 3, and 3 ^ 6 = 5. Redundancy positions keep a share of 0.
    uint32_t message_of_position[MOST_LENGTH] = {};
    for (unsigned j = 0; j < k; ++j) message_of_position[information_positions_[j]] = reduction.combination[j];
    fill_parts(syndrome_of_position, n, syndrome_part_);
    fill_parts(message_of_position, n, message_part_);
    // Turns the syndromes on their side: row i of the check matrix holds bit i of every position's
    // syndrome.
    parity_check_rows_.assign(r, 0);
    for (unsigned i = 0; i < r; ++i)
        for (unsigned position = 0; position < n; ++position)
            parity_check_rows_[i] |= ((syndrome_of_position[position] >> i) & 1) << position;

    // Falling values: a strict comparison keeps the highest of least weight.
    leader_.assign(size_t{1} << r, 0);
    // The start weight n + 1 is above that of any pattern, so the first pattern met for a syndrome
    // is taken.
    leader_weight_.assign(size_t{1} << r, static_cast<uint8_t>(n + 1));
    // Runs from 2^n - 1 down to 0, testing before the decrement so that the unsigned counter stops
    // after 0. For rows 3,6 syndrome 1 first takes 7, then 4 with weight 1; 2 and 1 only tie, so 4
    // stays.
    for (uint32_t pattern = 1u << n; pattern-- > 0;) {
        const uint32_t s = syndrome(pattern);
        const unsigned weight = bit_count(pattern);
        if (weight < leader_weight_[s]) {
            leader_weight_[s] = static_cast<uint8_t>(weight);
            leader_[s] = pattern;
        }
    }
}

}  // namespace codes
