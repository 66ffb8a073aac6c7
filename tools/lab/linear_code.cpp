// Small linear codes, their derived tables, decoders and exact figures;
// see linear_code.h.
#include "linear_code.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "CODE/code.h"
#include "bsc_channel.h"
#include "channel.h"
#include "code_tables.h"

namespace lab {

namespace {

// Turns a name or a list of hexadecimal rows into a linear block code, then measures that code by
// exact enumeration, by bounds over Gaussian noise and by simulation of a binary symmetric
// channel. Rows become a LinearCode first; LinearCodeTables expands it once into codewords,
// syndromes and coset leaders, and the decoders, the exact counts and the bounds all read those
// tables. Bit j of a message stands for row j as given, even where the work is done on reduced
// rows. Outcomes are counted with the zero word sent, which linearity makes enough. The rows must
// be independent before any table is built, which parse_code_rows checks for rows given as text.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The number of bits up to the highest one set: 0x31 gives 6. Zero is taken apart because
// __builtin_clz is undefined for it.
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

// An empty result means the length is within both limits, so callers test for emptiness. The
// limits themselves are allowed.
std::string length_error(unsigned length) {
    if (length > MOST_LENGTH)
        return "the length " + std::to_string(length) + " is over " + std::to_string(MOST_LENGTH);
    if (length < LEAST_LENGTH)
        return "the length " + std::to_string(length) + " is under " + std::to_string(LEAST_LENGTH);
    return "";
}

}  // namespace

// Returns an empty string on success, else the message for the user; code is written only at the
// very end, so a failure leaves it as it was. A length of 0 asks for the width of the widest row.
std::string parse_code_rows(const std::string& text, unsigned length, LinearCode& code) {
    if (trimmed(text).empty()) return "no generator rows: give them in hexadecimal, separated by commas";
    if (length != 0 && !length_error(length).empty()) return length_error(length);
    // Empty pieces are kept, so "1,,2" is refused as row 2 being empty instead of being read as
    // two rows, and a trailing comma is refused in the same way.
    std::vector<std::string> pieces;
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
        // The prefix is skipped only when a digit follows it: a bare "0x" keeps its x and is then
        // refused as not hexadecimal.
        size_t at = piece.size() > 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X') ? 2 : 0;
        for (size_t i = at; i < piece.size(); ++i)
            if (hex_digit(piece[i]) < 0) return row_name + " (\"" + piece + "\") is not hexadecimal";
        while (at + 1 < piece.size() && piece[at] == '0') ++at;
        // Leading zeros are gone by now, all but a last digit, so the count of digits tells
        // whether the value fits 32 bits.
        const size_t digits = piece.size() - at;
        unsigned width;
        uint32_t value = 0;
        // More than 8 digits would overflow value, so only the width is worked out, for the
        // message: nine digits starting with 1 are 4 * 8 + 1 = 33 bits. The width checks below
        // then refuse the row, and value, still 0, is not used.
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
    // Deriving the length from the rows means a position that is 0 in every row at the top is lost
    // unless the caller gives the length.
    if (length == 0) {
        length = widest;
        if (length < LEAST_LENGTH)
            return "the rows are " + std::to_string(length) + " bit wide: give a length of at least " +
                   std::to_string(LEAST_LENGTH);
    }
    // Elimination in the order given: a row that reduces to zero is the sum
    // of the rows recorded in its combination.
    struct Reduced {
        // combination has bit i set for each given row i summed into value, so a dependence can be
        // reported in the user's own row numbers.
        uint32_t value, combination;
        unsigned pivot;
    };
    // Each entry has the pivots of the entries before it cleared, so one pass in order is enough
    // to clear every pivot from a new row; a later entry can't bring an earlier pivot back.
    std::vector<Reduced> basis;
    for (size_t j = 0; j < rows.size(); ++j) {
        uint32_t value = rows[j], combination = 1u << j;
        for (const Reduced& b : basis)
            if ((value >> b.pivot) & 1) value ^= b.value, combination ^= b.combination;
        // Rows 3, 5, 6: row 2 reduces by row 1 to 6 with combination 0b011, and row 3 then reduces
        // to 0 with combination 0b111. Without its own bit that leaves 0b011, reported as the sum
        // of rows 1 and 2.
        if (value == 0) {
            const uint32_t others = combination & ~(1u << j);
            if (others == 0) return "row " + std::to_string(j + 1) + " is zero: the rows must be independent";
            return "row " + std::to_string(j + 1) + (__builtin_popcount(others) == 1 ? " equals " : " is the sum of ") +
                   row_list(others) + ": the rows must be independent over GF(2)";
        }
        // The pivot is the lowest bit set, which exists because value is not zero here;
        // __builtin_ctz is undefined for zero.
        basis.push_back({value, combination, static_cast<unsigned>(__builtin_ctz(value))});
    }
    code.name = trimmed(text);
    code.length = length;
    // The rows are stored as given, not as reduced, since their order and content fix which
    // message belongs to which codeword.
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

// The generator has seven bits set and a shift keeps that number, so each row is odd and takes the
// parity bit at 23. The rows then have weight 8, and sums of even rows stay even.
std::vector<uint32_t> golay_rows(bool extended) {
    std::vector<uint32_t> rows;
    for (unsigned i = 0; i < 12; ++i) rows.push_back(GOLAY_GENERATOR << i | (extended ? 1u << 23 : 0));
    return rows;
}

// The first three rows have weight 3 and gain bit 7, becoming 0xB1, 0xD2 and 0xE4; 0x78 has weight
// 4 already and stays.
std::vector<uint32_t> hamming_rows(bool extended) {
    std::vector<uint32_t> rows = {0x31, 0x52, 0x64, 0x78};
    if (extended)
        for (uint32_t& row : rows)
            if (__builtin_popcount(row) % 2) row |= 0x80;
    return rows;
}

// The codeword of each message with a single bit set is a generator row, so row j carries data bit
// j just as the program's own table does.
std::vector<uint32_t> program_rows() {
    CodeTables tables;
    build_code_tables(tables);
    std::vector<uint32_t> rows;
    for (unsigned bit = 0; bit < DATA_BITS; ++bit) rows.push_back(tables.codeword[1u << bit]);
    return rows;
}

}  // namespace

// The names must match the branches of named_code: named_code_summaries passes each one on and
// doesn't look at the result, so an entry without a branch would be summed up from an unfilled
// code.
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

// The match is exact, capitals and spaces included. False leaves code untouched, which lets
// code_from_text go on to read the same text as rows.
bool named_code(const std::string& name, LinearCode& code) {
    std::vector<uint32_t> rows;
    unsigned length;
    if (name == "program") rows = program_rows(), length = WORD_BITS;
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

// Names are tried first; none of them could be read as hexadecimal rows, so the two forms don't
// collide. A length of 0 accepts a named code's own length. On a length mismatch code has already
// been filled, so the returned message, not code, tells success.
std::string code_from_text(const std::string& text, unsigned length, LinearCode& code) {
    if (named_code(trimmed(text), code)) {
        if (length != 0 && length != code.length)
            return "the code " + code.name + " has length " + std::to_string(code.length) + ", not " +
                   std::to_string(length);
        return "";
    }
    return parse_code_rows(text, length, code);
}

namespace {

// Each codeword is one XOR away from an earlier one: m & (m - 1) drops the lowest bit of m, so
// codeword 6 is codeword 4 plus row 1. The index is the message, and the table doubles with every
// row.
std::vector<uint32_t> all_codewords(const std::vector<uint32_t>& rows) {
    std::vector<uint32_t> codewords(size_t{1} << rows.size());
    codewords[0] = 0;
    for (uint32_t m = 1; m < codewords.size(); ++m)
        codewords[m] = codewords[m & (m - 1)] ^ rows[static_cast<unsigned>(__builtin_ctz(m))];
    return codewords;
}

// The rows reduced with the pivots taken in `order` (every position
// once): row j holds information position information[j] alone of them,
// and combination[j] records which given rows it sums; the other
// positions, rising, are the redundancy positions, syndrome bit i standing
// for redundancy[i]. A syndrome is the word's redundancy bits against
// those its information bits give: the sum of each set position's share.
struct Reduction {
    std::vector<unsigned> information, redundancy;
    std::vector<uint32_t> rows, combination;
    uint32_t syndrome_of_position[MOST_LENGTH];
};

// Gauss-Jordan elimination over GF(2). The given rows must be independent and order must hold
// every position: otherwise fewer than k information positions are found, and the last loop would
// read past them.
Reduction reduce(const std::vector<uint32_t>& given, unsigned n, const std::vector<unsigned>& order) {
    const unsigned k = static_cast<unsigned>(given.size());
    Reduction reduction;
    reduction.rows = given;
    reduction.combination.resize(k);
    for (unsigned j = 0; j < k; ++j) reduction.combination[j] = 1u << j;
    uint32_t information_mask = 0;
    for (unsigned position : order) {
        const unsigned done = static_cast<unsigned>(reduction.information.size());
        // Rows before done already own an information position, so the search for a new pivot row
        // starts after them.
        unsigned j = done;
        while (j < k && !((reduction.rows[j] >> position) & 1)) ++j;
        // No row left has this position, so its bit follows from the information bits already
        // chosen and it becomes a redundancy position.
        if (j == k) continue;
        std::swap(reduction.rows[j], reduction.rows[done]);
        std::swap(reduction.combination[j], reduction.combination[done]);
        // The position is cleared from the rows above as well as below, so that an information bit
        // selects exactly one row and a codeword is the sum of the rows its information bits name.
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
    // An information bit brings its whole row, so its share is that row's redundancy. For the
    // Hamming row 0x31 with redundancy at 4, 5 and 6, position 0 gets 0b011; positions 4 and 5
    // give 0b001 and 0b010, and the three cancel, as they must for a codeword.
    for (unsigned j = 0; j < k; ++j)
        reduction.syndrome_of_position[reduction.information[j]] = redundancy_bits(reduction.rows[j]);
    return reduction;
}

// Tables of 8 positions each: the sum of the shares of the bits set.
void fill_parts(const uint32_t* share_of_position, unsigned n, uint32_t part_table[3][256]) {
    for (unsigned part = 0; part < 3; ++part)
        for (unsigned byte = 0; byte < 256; ++byte) {
            uint32_t sum = 0;
            for (unsigned bit = 0; bit < 8; ++bit)
                if ((byte >> bit) & 1 && 8 * part + bit < n) sum ^= share_of_position[8 * part + bit];
            part_table[part][byte] = sum;
        }
}

}  // namespace

// The difference of two codewords is a codeword, so the least distance is the least weight over
// the nonzero ones. Message 0 is left out because its weight 0 would always win.
unsigned minimum_distance(const LinearCode& code) {
    unsigned least = code.length + 1;
    const std::vector<uint32_t> codewords = all_codewords(code.rows);
    for (size_t m = 1; m < codewords.size(); ++m) least = std::min(least, bit_count(codewords[m]));
    return least;
}

// The summaries point into NAMED_CODES and don't copy its entries, which is sound because that
// table lives as long as the program.
std::vector<CodeSummary> named_code_summaries() {
    std::vector<CodeSummary> summaries;
    for (unsigned i = 0; i < NAMED_CODE_COUNT; ++i) {
        LinearCode code;
        named_code(NAMED_CODES[i].name, code);
        summaries.push_back({&NAMED_CODES[i], code.length, static_cast<unsigned>(code.rows.size()), minimum_distance(code)});
    }
    return summaries;
}

LinearCodeTables::LinearCodeTables(const LinearCode& code)
    : code_(code), codeword_(all_codewords(code.rows)), weight_distribution_(code.length + 1) {
    // These accessors can be called here because code_ is already initialized.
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
    uint32_t message_of_position[MOST_LENGTH] = {};
    // An information bit selects systematic row j, which is the sum of the given rows in
    // combination[j]; XORing those combinations gives the message in terms of the given rows. For
    // a word that is no codeword this is the message its information bits spell.
    for (unsigned j = 0; j < k; ++j) message_of_position[information_positions_[j]] = reduction.combination[j];
    fill_parts(syndrome_of_position, n, syndrome_part_);
    fill_parts(message_of_position, n, message_part_);
    // The syndrome shares turned on their side: row i holds the positions whose share has bit i.
    // For Hamming (7, 4) row 0 is positions 0, 1, 3 and 4, or 0x1B, the first parity equation.
    parity_check_rows_.assign(r, 0);
    for (unsigned i = 0; i < r; ++i)
        for (unsigned position = 0; position < n; ++position)
            parity_check_rows_[i] |= ((syndrome_of_position[position] >> i) & 1) << position;

    // Falling values: a strict comparison keeps the highest of least weight.
    leader_.assign(size_t{1} << r, 0);
    // A weight of n + 1 is above that of any pattern, so the first pattern seen in each coset is
    // taken whatever its weight.
    leader_weight_.assign(size_t{1} << r, static_cast<uint8_t>(n + 1));
    // Testing before the decrement lets the unsigned counter visit 0 and stop without wrapping.
    // All 2^n patterns are tried, so the time doubles with each added position, and every syndrome
    // gets a leader.
    for (uint32_t pattern = 1u << n; pattern-- > 0;) {
        const uint32_t s = syndrome(pattern);
        const unsigned weight = bit_count(pattern);
        if (weight < leader_weight_[s]) {
            leader_weight_[s] = static_cast<uint8_t>(weight);
            leader_[s] = pattern;
        }
    }
}

// Prepares up to four information sets, found by starting the elimination at different positions
// (0, 3, 1 and 5 for n = 7) and wrapping around. The choice lets decode pick a set to suit each
// received word without eliminating again.
SoftMaximumLikelihood::SoftMaximumLikelihood(const LinearCodeTables& tables) : tables_(tables) {
    const unsigned n = tables.length(), k = tables.dimension();
    for (unsigned start : {0u, n / 2, n / 4, 3 * n / 4}) {
        std::vector<unsigned> order(n);
        for (unsigned i = 0; i < n; ++i) order[i] = (start + i) % n;
        const Reduction reduction = reduce(tables.code().rows, n, order);
        InformationSet set;
        set.mask = 0;
        for (unsigned j = 0; j < k; ++j) {
            set.information[j] = static_cast<uint8_t>(reduction.information[j]);
            set.rows[j] = reduction.rows[j];
            set.redundancy_of_information[j] = reduction.syndrome_of_position[reduction.information[j]];
            set.mask |= 1u << reduction.information[j];
        }
        for (unsigned i = 0; i < n - k; ++i) set.redundancy[i] = static_cast<uint8_t>(reduction.redundancy[i]);
        fill_parts(reduction.syndrome_of_position, n, set.syndrome_part);
        bool seen = false;
        // Comparing masks is enough: the same information positions give the same systematic rows,
        // at most in another order. The first set is never a duplicate, so sets_ is not empty,
        // which decode relies on.
        for (const InformationSet& other : sets_) seen = seen || other.mask == set.mask;
        if (!seen) sets_.push_back(set);
    }
}

namespace {

// Rounded up, so a last group of fewer than four syndrome bits still has its table.
enum : unsigned { NIBBLES = (MOST_LENGTH + 3) / 4 };

// The search of SoftMaximumLikelihood for one received word, over one
// information set.
struct MaximumLikelihoodSearch {
    const LinearCodeTables* tables;
    const uint32_t* rows;                      // the set's systematic rows
    const uint32_t* redundancy_of_information;
    float nibble_cost[NIBBLES][16];  // discrepancy of redundancy mismatches, four syndrome bits at a time
    unsigned nibbles;
    uint8_t order[MOST_ROWS];  // information indices, least reliable first
    float cost[MOST_ROWS];     // their reliabilities, rising
    unsigned dimension;
    // Bit j stands for the set's j-th information position, not for position j of the word.
    uint32_t hard_information, best_information;
    float best;

    // Bit i of mismatch says that redundancy position i differs from the received bit; the cost is
    // the sum of the reliabilities of those positions, looked up four at a time.
    float mismatch_cost(uint32_t mismatch) const {
        float total = 0;
        for (unsigned g = 0; g < nibbles; ++g, mismatch >>= 4) total += nibble_cost[g][mismatch & 15];
        return total;
    }
    uint32_t codeword(uint32_t information) const {
        uint32_t word = 0;
        for (; information != 0; information &= information - 1) word ^= rows[__builtin_ctz(information)];
        return word;
    }
    // Equal totals go to the smaller message, in the order of the given rows, so a tie isn't
    // settled by the order of the search. The two messages are worked out only when the totals are
    // equal.
    void consider(uint32_t flips, uint32_t mismatch, float flip_cost) {
        const float total = flip_cost + mismatch_cost(mismatch);
        const uint32_t information = hard_information ^ flips;
        if (total < best || (total == best && tables->message_of(codeword(information)) <
                                                  tables->message_of(codeword(best_information)))) {
            best = total;
            best_information = information;
        }
    }
    // Every flip set that adds indices from `first` on to `flips`.
    void from(unsigned first, uint32_t flips, uint32_t mismatch, float flip_cost) {
        for (unsigned i = first; i < dimension; ++i) {
            const float with = flip_cost + cost[i];
            // Mismatches can only add to the cost of the flips, so nothing beyond this point can
            // win. The comparison is strict because a set that costs just best may still tie and
            // have the smaller message.
            if (with > best) return;  // the rest cost as much or more
            const unsigned j = order[i];
            // Flipping an information bit also changes the redundancy that goes with it, so the
            // mismatch is updated by one XOR instead of encoding again.
            const uint32_t next_flips = flips ^ (1u << j), next_mismatch = mismatch ^ redundancy_of_information[j];
            consider(next_flips, next_mismatch, with);
            from(i + 1, next_flips, next_mismatch, with);
        }
    }
};

}  // namespace

// Finds the codeword for which the positions differing from hard have the least sum of
// reliabilities. Only the magnitudes of soft are read; the bits come from hard. The result is
// always a codeword, so it is never marked as left as received.
LinearDecoded SoftMaximumLikelihood::decode(uint32_t hard, const float* soft) const {
    const unsigned n = tables_.length(), k = tables_.dimension(), r = tables_.redundancy();
    float reliability[MOST_LENGTH];
    for (unsigned i = 0; i < n; ++i) reliability[i] = fabsf(soft[i]);
    // The set whose information positions are the most reliable in sum.
    const InformationSet* set = &sets_[0];
    // Sums of magnitudes are at least 0, so the first set always replaces -1. Reliable information
    // positions make flips dear, which cuts the search early.
    float most = -1;
    for (const InformationSet& candidate : sets_) {
        float sum = 0;
        for (unsigned j = 0; j < k; ++j) sum += reliability[candidate.information[j]];
        if (sum > most) most = sum, set = &candidate;
    }
    MaximumLikelihoodSearch search;
    search.tables = &tables_;
    search.rows = set->rows;
    search.redundancy_of_information = set->redundancy_of_information;
    search.nibbles = (r + 3) / 4;
    for (unsigned g = 0; g < search.nibbles; ++g) {
        // Each entry adds one bit's cost to an entry already made: entry 6 is entry 2 plus the
        // cost of bit 2. Entry 0 must therefore be set first.
        search.nibble_cost[g][0] = 0;
        for (unsigned bit = 0; bit < 4; ++bit) {
            const unsigned i = 4 * g + bit;
            // Syndrome bits from r on don't exist; a cost of 0 fills out the last group without
            // reading past the redundancy positions.
            const float cost = i < r ? reliability[set->redundancy[i]] : 0.0f;
            for (unsigned low = 0; low < (1u << bit); ++low)
                search.nibble_cost[g][(1u << bit) | low] = search.nibble_cost[g][low] + cost;
        }
    }
    search.dimension = k;
    search.hard_information = 0;
    for (unsigned j = 0; j < k; ++j) {
        search.hard_information |= ((hard >> set->information[j]) & 1) << j;
        const float cost = reliability[set->information[j]];
        // Insertion into the sorted prefix. The rising order is what allows from to return, not
        // just skip, at the first index that costs too much.
        unsigned i = j;
        for (; i > 0 && search.cost[i - 1] > cost; --i) {
            search.cost[i] = search.cost[i - 1];
            search.order[i] = search.order[i - 1];
        }
        search.cost[i] = cost;
        search.order[i] = static_cast<uint8_t>(j);
    }
    // The first best: the complete decoder's codeword, whose flips on the
    // information positions are its leader's there.
    const uint32_t syndrome = set->syndrome(hard), leader = tables_.leader(tables_.syndrome(hard));
    // Starting from a good codeword gives from a low bound to cut against at once. After the
    // leader's flips, the mismatch left is the leader's own bits on the redundancy positions.
    uint32_t leader_flips = 0, leader_mismatch = syndrome;
    float leader_flip_cost = 0;
    for (unsigned j = 0; j < k; ++j)
        if ((leader >> set->information[j]) & 1) {
            leader_flips |= 1u << j;
            leader_flip_cost += reliability[set->information[j]];
            leader_mismatch ^= set->redundancy_of_information[j];
        }
    search.best = INFINITY;
    search.best_information = 0;
    search.consider(leader_flips, leader_mismatch, leader_flip_cost);
    // The empty flip set, the hard information bits encoded again, must be tried here because from
    // only tries sets with at least one flip.
    search.consider(0, syndrome, 0);
    search.from(0, 0, syndrome, 0);
    const uint32_t codeword = search.codeword(search.best_information);
    return {codeword, tables_.message_of(codeword), false};
}

// Tries every flip pattern on the distance / 2 least reliable positions, 16 trials for distance 8,
// decodes each within the bounded list and keeps the codeword nearest to hard by reliability. It
// may miss the most likely codeword, which SoftMaximumLikelihood searches for in full.
LinearDecoded decode_chase2(const LinearCodeTables& tables, uint32_t hard, const float* soft) {
    const unsigned n = tables.length(), flipped = tables.distance() / 2;
    float reliability[MOST_LENGTH];
    for (unsigned i = 0; i < n; ++i) reliability[i] = fabsf(soft[i]);
    // The least reliable positions, in rising reliability (the first of equals).
    unsigned least[MOST_LENGTH];
    uint32_t taken = 0;
    for (unsigned j = 0; j < flipped; ++j) {
        // n means that no position has been picked yet, so the first one not taken is accepted
        // without comparing.
        unsigned pick = n;
        for (unsigned i = 0; i < n; ++i)
            if (!((taken >> i) & 1) && (pick == n || reliability[i] < reliability[pick])) pick = i;
        least[j] = pick;
        taken |= 1u << pick;
    }
    bool found = false;
    uint32_t best = hard;
    float best_distance = 0;
    for (uint32_t trial = 0; trial < (1u << flipped); ++trial) {
        uint32_t word = hard;
        for (unsigned j = 0; j < flipped; ++j)
            if ((trial >> j) & 1) word ^= 1u << least[j];
        const uint32_t syndrome = tables.syndrome(word);
        // A syndrome outside the bounded list offers no candidate; if that holds for all trials,
        // hard itself is returned and marked as left as received.
        if (!tables.bounded_lists(syndrome)) continue;
        const uint32_t codeword = word ^ tables.leader(syndrome);
        float distance = 0;
        // The distance is measured from hard, not from the trial word, so the trial's own flips
        // are charged for unless the leader undoes them.
        for (uint32_t differ = codeword ^ hard; differ != 0; differ &= differ - 1)
            distance += reliability[__builtin_ctz(differ)];
        // found is tested first because best_distance means nothing until a candidate exists. Of
        // equal distances the earliest trial stays.
        if (!found || distance < best_distance) {
            found = true;
            best = codeword;
            best_distance = distance;
        }
    }
    return {best, tables.message_of(best), !found};
}

namespace {

// As exact.cpp counts an outcome, the zero word sent.
void count_outcome(const LinearCodeTables& tables, WeightOutcome& row, uint32_t received, const LinearDecoded& decoded) {
    ++row.patterns;
    row.wrong_data_bits += bit_count(decoded.message);
    if (decoded.codeword == 0) {
        ++row.corrected;
    } else if (decoded.left_as_received) {
        ++row.detected;
        if (tables.message_of(received) == 0) ++row.detected_right_data;
    } else if (decoded.codeword == received) {
        ++row.undetected;
    } else {
        ++row.miscorrected;
    }
}

}  // namespace

// Decodes each of the 2^n error patterns with both hard decoders and files the outcome under the
// pattern's weight. The row for weight w thus covers all the ways to choose w of n positions.
LinearExact enumerate_linear_exact(const LinearCodeTables& tables) {
    const unsigned n = tables.length();
    LinearExact exact;
    exact.codewords_of_weight = tables.weight_distribution();
    exact.cosets_of_leader_weight.assign(n + 1, 0);
    for (uint32_t s = 0; s < tables.syndromes(); ++s) {
        ++exact.cosets_of_leader_weight[tables.leader_weight(s)];
        if (tables.bounded_lists(s)) ++exact.listed_syndromes;
    }
    for (LinearOutcome* outcome : {&exact.bounded, &exact.complete}) {
        outcome->bits = n;
        outcome->data_bits = tables.dimension();
        outcome->by_weight.assign(n + 1, WeightOutcome{});
    }
    for (uint32_t error = 0; error < (1u << n); ++error) {
        WeightOutcome* bounded = &exact.bounded.by_weight[bit_count(error)];
        count_outcome(tables, *bounded, error, decode_bounded(tables, error));
        count_outcome(tables, exact.complete.by_weight[bit_count(error)], error, decode_complete(tables, error));
    }
    return exact;
}

// On a binary symmetric channel all patterns of one weight are equally likely, so the counts serve
// for any p and the enumeration needn't be repeated.
ExactRates linear_rates(const LinearOutcome& outcome, double p) {
    return rates_of_weights(outcome.by_weight.data(), outcome.bits, outcome.data_bits, p);
}

// The heavy work is done once here, so that each bound can then be evaluated at many noise levels.
// Every pair of nonzero codewords is compared, about 16.8 million pairs for 12 rows.
LinearCodeBounds::LinearCodeBounds(const LinearCodeTables& tables)
    : length_(tables.length()),
      dimension_(tables.dimension()),
      rate_(tables.rate()),
      weight_distribution_(tables.weight_distribution()),
      message_weight_of_weight_(tables.length() + 1, 0.0) {
    const std::vector<uint32_t>& codewords = tables.codewords();
    for (uint32_t m = 1; m < codewords.size(); ++m) message_weight_of_weight_[bit_count(codewords[m])] += bit_count(m);
    // Codewords with the same weight and the same neighbours by (weight,
    // overlap) give the same term: each such profile once, with its count.
    std::map<std::pair<unsigned, std::vector<unsigned>>, unsigned> profile_count;
    // A flat table indexed by weight * (length + 1) + overlap: for length 7, weight 3 and overlap
    // 1 are index 25, and 25 / 8 and 25 % 8 give them back below.
    std::vector<unsigned> counts((length_ + 1) * (length_ + 1));
    for (uint32_t i = 1; i < codewords.size(); ++i) {
        std::fill(counts.begin(), counts.end(), 0);
        // j also meets i itself, where weight and overlap are both the codeword's weight;
        // de_caen_word needs that entry in its denominator.
        for (uint32_t j = 1; j < codewords.size(); ++j)
            ++counts[bit_count(codewords[j]) * (length_ + 1) + bit_count(codewords[i] & codewords[j])];
        ++profile_count[{bit_count(codewords[i]), counts}];
    }
    for (const auto& entry : profile_count) {
        Profile profile{entry.first.first, entry.second, {}};
        for (unsigned index = 0; index < entry.first.second.size(); ++index)
            if (entry.first.second[index] != 0)
                profile.neighbours.push_back({index / (length_ + 1), index % (length_ + 1), entry.first.second[index]});
        profiles_.push_back(profile);
    }
}

// Adds, over the weights, the number of codewords times the chance that noise carries the received
// word past halfway to one of them. The sum is kept in logarithms so that tiny tails don't
// underflow. It isn't capped, so it can exceed 1 at low Eb/N0.
double LinearCodeBounds::union_word(double ebn0_db) const {
    const double sigma = noise_sigma(ebn0_db, rate_);
    double log_total = -INFINITY;
    for (unsigned w = 1; w <= length_; ++w)
        if (weight_distribution_[w] != 0)
            log_total = log_sum(log_total, log(static_cast<double>(weight_distribution_[w])) +
                                               log_normal_upper_tail(sqrt(w) / sigma));
    return exp(log_total);
}

// As union_word, but each codeword counts by the share of message bits it gets wrong, so the
// result depends on the rows chosen and not only on the code they span.
double LinearCodeBounds::union_bit(double ebn0_db) const {
    const double sigma = noise_sigma(ebn0_db, rate_);
    double log_total = -INFINITY;
    for (unsigned w = 1; w <= length_; ++w)
        if (message_weight_of_weight_[w] != 0)
            log_total = log_sum(log_total, log(message_weight_of_weight_[w] / dimension_) +
                                               log_normal_upper_tail(sqrt(w) / sigma));
    return exp(log_total);
}

// De Caen's lower bound: for each nonzero codeword, the square of its pairwise error probability
// over the sum of its joint probabilities with all nonzero codewords. Codewords of one profile
// give equal terms, so one is computed and multiplied by the count.
double LinearCodeBounds::de_caen_word(double ebn0_db) const {
    const double sigma = noise_sigma(ebn0_db, rate_);
    // Many profiles share the same pair of weights and overlap, so each bivariate tail is computed
    // once. The cache lasts for one call because the values depend on sigma.
    std::map<std::tuple<unsigned, unsigned, unsigned>, double> log_pair;
    double log_total = -INFINITY;
    for (const Profile& c : profiles_) {
        const double a = sqrt(c.weight) / sigma, log_single = log_normal_upper_tail(a);
        double log_denominator = -INFINITY;
        for (const Neighbours& other : c.neighbours) {
            double log_p;
            // Two words of weight w that share w ones are the same word. The joint probability is
            // then the single one, and the bivariate function isn't called with correlation 1;
            // weights 4 and 4 with overlap 2 would give 0.5.
            if (other.weight == c.weight && other.overlap == c.weight) {
                log_p = log_single;  // c itself
            } else {
                auto key = std::make_tuple(c.weight, other.weight, other.overlap);
                auto found = log_pair.find(key);
                if (found == log_pair.end())
                    found = log_pair
                                .emplace(key, log_bivariate_normal_upper(
                                                  a, sqrt(other.weight) / sigma,
                                                  other.overlap / sqrt(static_cast<double>(c.weight) * other.weight)))
                                .first;
                log_p = found->second;
            }
            log_denominator = log_sum(log_denominator, log(static_cast<double>(other.count)) + log_p);
        }
        log_total = log_sum(log_total, log(static_cast<double>(c.count)) + 2 * log_single - log_denominator);
    }
    return exp(log_total);
}

double LinearCodeBounds::sphere_packing(double ebn0_db) const {
    return sphere_packing_bound(length_, ldexp(1.0, static_cast<int>(dimension_)), rate_, ebn0_db);
}

namespace {

// Decodes only the frames that the stream reports, one by one, and settles all the others
// together. The zero word is sent, so the flip pattern is itself the received word.
template <unsigned BITS>
BscTally simulate_bsc_of_length(const LinearCodeTables& tables, HardDecoder decoder, double flip, uint64_t frames,
                                uint64_t seed) {
    BscTally tally;
    // times lets one decoding stand for many frames with the same pattern.
    auto count = [&](uint32_t pattern, uint64_t times) {
        const LinearDecoded decoded =
            decoder == HardDecoder::BOUNDED ? decode_bounded(tables, pattern) : decode_complete(tables, pattern);
        const unsigned wrong = bit_count(decoded.message);
        tally.frames += times;
        tally.word_errors += decoded.codeword != 0 ? times : 0;
        tally.message_errors += wrong != 0 ? times : 0;
        tally.wrong_message_bits += wrong * times;
        tally.left_as_received += decoded.left_as_received ? times : 0;
    };
    FlipStream<BITS> flips(flip, random_streams::RandomBits(seed, 0, 0, 1));
    enum : uint32_t { CHUNK_FRAMES = 1u << 20 };
    uint64_t touched = 0;
    for (uint64_t done = 0; done < frames;) {
        // Chunks keep the count within 32 bits whatever frames is: 2,500,000 frames run as two
        // chunks of 1,048,576 and one of 402,848. With no frames the loop doesn't run.
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(CHUNK_FRAMES, frames - done));
        flips.touched(chunk, [&](uint32_t, uint32_t pattern) {
            ++touched;
            count(pattern, 1);
        });
        done += chunk;
    }
    // The frames not reported share one pattern, so it is decoded once and counted for all of
    // them. This has to follow the loop, when touched is final.
    count(flips.untouched(), frames - touched);
    return tally;
}

typedef BscTally (*BscRun)(const LinearCodeTables&, HardDecoder, double, uint64_t, uint64_t);

// Turns a length known only at run time into the template argument: entry i of the table is the
// simulation for length i + LEAST_LENGTH. The length isn't checked here and must lie within the
// two limits.
template <unsigned... LENGTHS>
BscRun bsc_run_for(unsigned length, std::integer_sequence<unsigned, LENGTHS...>) {
    const BscRun runs[] = {simulate_bsc_of_length<LENGTHS + LEAST_LENGTH>...};
    return runs[length - LEAST_LENGTH];
}

}  // namespace

BscTally simulate_bsc(const LinearCodeTables& tables, HardDecoder decoder, double flip, uint64_t frames,
                      uint64_t seed) {
    // The + 1 makes the sequence include MOST_LENGTH itself; without it the longest codes would
    // index past the table.
    const BscRun run = bsc_run_for(tables.length(),
                                   std::make_integer_sequence<unsigned, MOST_LENGTH - LEAST_LENGTH + 1>{});
    return run(tables, decoder, flip, frames, seed);
}

}  // namespace lab
