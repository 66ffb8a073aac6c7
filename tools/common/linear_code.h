// Any small binary linear code, given by its generator rows (n from 2 to
// 24 bits, k from 1 to 12 rows, bit i of a row is position i of the
// word): the rows read from hexadecimal text or taken by name (the
// program's own code comes from the core's FINDBESTMATRIX and ENCODEBYTE),
// and what follows from them exactly: the systematic form and a
// parity-check matrix, the codewords, minimum distance and weight
// distribution, the coset leaders and the two syndrome decoders, bounded
// by t = (d - 1) / 2 (the program's rule: it corrects up to t bits and
// leaves every other word as received) and complete. Shared by the lab and
// the explorer; soft decoders, exact rates and bounds are the lab's
// (tools/lab/linear_code_lab.h).
//
// Words: bit i is position i. Messages: bit j is generator row j, so the
// message m is sent as the sum of the rows j set in m. For the program's
// code the rows are the codewords of the data bits 1, 2, ..., 80h, so the
// message is the data byte and the word is the core's (parity byte high,
// data byte low).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace codes {

enum : unsigned { LEAST_LENGTH = 2, MOST_LENGTH = 24, MOST_ROWS = 12, MOST_CODEWORDS = 1u << MOST_ROWS };

struct LinearCode {
    std::string name;           // "golay-24-12", or the rows as given
    unsigned length = 0;        // n
    std::vector<uint32_t> rows; // k generator rows, independent over GF(2)
};

// Reads ROWS, hexadecimal rows separated by commas (each with or without
// 0x), into `code`; `length` is n, or 0 for the width of the widest row.
// Returns "" or what is wrong, one line naming the row at fault.
std::string parse_code_rows(const std::string& text, unsigned length, LinearCode& code);

// The codes known by name, in the order `--code list` shows them.
struct NamedCode {
    const char* name;
    const char* description;
};
extern const NamedCode NAMED_CODES[];
extern const unsigned NAMED_CODE_COUNT;
// Fills `code` with a named code; false for an unknown name. "program"
// runs the core's search.
bool named_code(const std::string& name, LinearCode& code);
// A name, or else ROWS (with `length` as parse_code_rows takes it).
std::string code_from_text(const std::string& text, unsigned length, LinearCode& code);

// Minimum distance from the 2^k - 1 nonzero codewords.
unsigned minimum_distance(const LinearCode& code);

// The named codes with their (n, k, d), for a list of them.
struct CodeSummary {
    const NamedCode* named;
    unsigned length, dimension, distance;
};
std::vector<CodeSummary> named_code_summaries();
// What `--code list` prints, in every tool alike: a line a name, its
// (n, k, d) and what it is.
std::string code_list_text();

inline unsigned bit_count(uint32_t value) { return static_cast<unsigned>(__builtin_popcount(value)); }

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
Reduction reduce(const std::vector<uint32_t>& given, unsigned n, const std::vector<unsigned>& order);
// Tables of 8 positions each: the sum of the shares of the bits set, so
// that a sum over a word is three lookups.
void fill_parts(const uint32_t* share_of_position, unsigned n, uint32_t part_table[3][256]);

// Everything derived from the rows. Building it walks all 2^n patterns once
// for the coset leaders.
class LinearCodeTables {
public:
    explicit LinearCodeTables(const LinearCode& code);

    const LinearCode& code() const { return code_; }
    unsigned length() const { return code_.length; }
    unsigned dimension() const { return static_cast<unsigned>(code_.rows.size()); }
    unsigned redundancy() const { return length() - dimension(); }
    double rate() const { return static_cast<double>(dimension()) / length(); }
    unsigned distance() const { return distance_; }
    unsigned corrects() const { return (distance_ - 1) / 2; }  // t

    // The codeword of message m (the sum of the rows set in m), for all 2^k.
    const std::vector<uint32_t>& codewords() const { return codeword_; }
    // Codewords of each weight 0..n.
    const std::vector<uint32_t>& weight_distribution() const { return weight_distribution_; }

    // Systematic form: the information positions (pivots of the rows
    // reduced from position 0 up; 0 to 7 for the program's code), row j
    // of the reduced generator holding position information_positions[j]
    // alone of them; the other positions are the redundancy positions, in
    // rising order, and syndrome bit i belongs to redundancy_positions[i].
    const std::vector<unsigned>& information_positions() const { return information_positions_; }
    const std::vector<unsigned>& redundancy_positions() const { return redundancy_positions_; }
    const std::vector<uint32_t>& systematic_rows() const { return systematic_rows_; }
    // n - k rows H with H c = 0 for every codeword c: row i checks
    // redundancy position i against the information positions.
    const std::vector<uint32_t>& parity_check_rows() const { return parity_check_rows_; }

    // The syndrome: the word's redundancy bits against those its
    // information bits give (for the program's code, GETSYND).
    uint32_t syndrome(uint32_t word) const {
        return syndrome_part_[0][word & 0xFF] ^ syndrome_part_[1][(word >> 8) & 0xFF] ^ syndrome_part_[2][word >> 16];
    }
    // The message of a codeword, read from its information bits (of any
    // word: the message its information bits stand for).
    uint32_t message_of(uint32_t word) const {
        return message_part_[0][word & 0xFF] ^ message_part_[1][(word >> 8) & 0xFF] ^ message_part_[2][word >> 16];
    }
    uint32_t encode(uint32_t message) const { return codeword_[message]; }

    // Per syndrome, 2^(n-k) of them: the coset leader. Tie rule: of the
    // least-weight patterns of the coset, the highest as an n-bit number
    // (for the program's code, parity bits before data bits, as the lab's
    // complete decoder has it).
    uint32_t leader(uint32_t syndrome) const { return leader_[syndrome]; }
    unsigned leader_weight(uint32_t syndrome) const { return leader_weight_[syndrome]; }
    // Whether the bounded decoder corrects the syndrome (its leader has at
    // most t bits, and is then the only pattern of so few in its coset).
    bool bounded_lists(uint32_t syndrome) const { return leader_weight_[syndrome] <= corrects(); }
    uint32_t syndromes() const { return static_cast<uint32_t>(leader_.size()); }

private:
    LinearCode code_;
    unsigned distance_;
    std::vector<uint32_t> codeword_, weight_distribution_;
    std::vector<unsigned> information_positions_, redundancy_positions_;
    std::vector<uint32_t> systematic_rows_, parity_check_rows_;
    uint32_t syndrome_part_[3][256];
    uint32_t message_part_[3][256];
    std::vector<uint32_t> leader_;
    std::vector<uint8_t> leader_weight_;
};

// A decoded word: the codeword chosen (the word itself when left), its
// message, and whether the decoder gave up.
struct LinearDecoded {
    uint32_t codeword;
    uint32_t message;
    bool left_as_received;
};

// The syndrome decoders of hard decisions.
inline LinearDecoded decode_bounded(const LinearCodeTables& tables, uint32_t word) {
    const uint32_t syndrome = tables.syndrome(word);
    if (!tables.bounded_lists(syndrome)) return {word, tables.message_of(word), true};
    const uint32_t codeword = word ^ tables.leader(syndrome);
    return {codeword, tables.message_of(codeword), false};
}
inline LinearDecoded decode_complete(const LinearCodeTables& tables, uint32_t word) {
    const uint32_t codeword = word ^ tables.leader(tables.syndrome(word));
    return {codeword, tables.message_of(codeword), false};
}

}  // namespace codes
