// The lab's parts for small linear codes; see linear_code_lab.h.
#include "linear_code_lab.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "bsc_channel.h"
#include "channel.h"
#include "code_tables.h"

namespace lab {

using codes::decode_bounded;
using codes::decode_complete;
using codes::fill_parts;
using codes::Reduction;
using codes::reduce;

// Finds the most likely codeword from soft values and scores hard decoders exactly and by
// simulation. The constructor reduces the code's rows from four cyclic starts and keeps the
// distinct information sets; decode picks the most reliable one, fills a MaximumLikelihoodSearch
// with its costs, offers it two first candidates and lets it descend through flips of information
// bits. The exact count and the channel run take the zero word as sent, so a received pattern is
// the error itself and the ones in a decoded message are the wrong bits. The tables are held by
// reference and must outlive the decoder.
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
        // Different starts can end in the same positions (for n = 3 the starts are 0, 1, 0 and 2),
        // and a second copy would only repeat the same sum in decode.
        for (const InformationSet& other : sets_) seen = seen || other.mask == set.mask;
        if (!seen) sets_.push_back(set);
    }
}

namespace {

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
    // Bit j stands for the set's j-th information position, not for position j of the word;
    // codeword() turns such an index word back into a code word.
    uint32_t hard_information, best_information;
    float best;

    // Bits from r up cost 0 in the last table, so a partial last nibble needs no masking. A
    // mismatch of 0x21 costs nibble_cost[0][1] + nibble_cost[1][2].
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
    void consider(uint32_t flips, uint32_t mismatch, float flip_cost) {
        const float total = flip_cost + mismatch_cost(mismatch);
        const uint32_t information = hard_information ^ flips;
        // The two codewords are built only on an exact tie, which keeps the common comparison
        // cheap.
        if (total < best || (total == best && tables->message_of(codeword(information)) <
                                                  tables->message_of(codeword(best_information)))) {
            best = total;
            best_information = information;
        }
    }
    // Every flip set that adds indices from `first` on to `flips`.
    void from(unsigned first, uint32_t flips, uint32_t mismatch, float flip_cost) {
        // Taking indices in rising order visits a flip set once: for three indices {0}, {0,1},
        // {0,1,2}, {0,2}, {1}, {1,2}, {2}.
        for (unsigned i = first; i < dimension; ++i) {
            const float with = flip_cost + cost[i];
            // Mismatch costs are sums of magnitudes and never negative, so a flip cost above the
            // best cannot recover. Equality goes on, since a tie may still bring a lower message.
            if (with > best) return;  // the rest cost as much or more
            const unsigned j = order[i];
            // The code is linear, so flipping one information bit changes the mismatch by that
            // bit's fixed column, and no syndrome is worked out again.
            const uint32_t next_flips = flips ^ (1u << j), next_mismatch = mismatch ^ redundancy_of_information[j];
            consider(next_flips, next_mismatch, with);
            from(i + 1, next_flips, next_mismatch, with);
        }
    }
};

}  // namespace

// Bit values come from `hard` and only magnitudes from `soft`, so both must describe the same
// received word.
LinearDecoded SoftMaximumLikelihood::decode(uint32_t hard, const float* soft) const {
    const unsigned n = tables_.length(), k = tables_.dimension(), r = tables_.redundancy();
    float reliability[MOST_LENGTH];
    for (unsigned i = 0; i < n; ++i) reliability[i] = fabsf(soft[i]);
    // The set whose information positions are the most reliable in sum.
    const InformationSet* set = &sets_[0];
    // Below any sum of magnitudes, so the first set is always taken; later sets must be strictly
    // better.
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
        search.nibble_cost[g][0] = 0;
        for (unsigned bit = 0; bit < 4; ++bit) {
            const unsigned i = 4 * g + bit;
            const float cost = i < r ? reliability[set->redundancy[i]] : 0.0f;
            // Fills the table by doubling: entries with this bit set are the entries below it plus
            // its cost. Costs 1.0 and 0.5 for the first two bits give 0, 1.0, 0.5, 1.5.
            for (unsigned low = 0; low < (1u << bit); ++low)
                search.nibble_cost[g][(1u << bit) | low] = search.nibble_cost[g][low] + cost;
        }
    }
    search.dimension = k;
    search.hard_information = 0;
    for (unsigned j = 0; j < k; ++j) {
        search.hard_information |= ((hard >> set->information[j]) & 1) << j;
        const float cost = reliability[set->information[j]];
        unsigned i = j;
        // Insertion sort by rising cost, which the cut in from() relies on; equal costs keep index
        // order. Costs 0.9, 0.2, 0.5 give the order 1, 2, 0.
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
    // from() considers only sets with at least one flip, so the hard information bits as they
    // stand are offered here.
    search.consider(0, syndrome, 0);
    search.from(0, 0, syndrome, 0);
    const uint32_t codeword = search.codeword(search.best_information);
    return {codeword, tables_.message_of(codeword), false};
}

LinearDecoded decode_chase2(const LinearCodeTables& tables, uint32_t hard, const float* soft) {
    const unsigned n = tables.length(), flipped = tables.distance() / 2;
    float reliability[MOST_LENGTH];
    for (unsigned i = 0; i < n; ++i) reliability[i] = fabsf(soft[i]);
    // The least reliable positions, in rising reliability (the first of equals).
    unsigned least[MOST_LENGTH];
    // A bit per position already picked, so that the repeated search for the minimum passes over
    // it.
    uint32_t taken = 0;
    for (unsigned j = 0; j < flipped; ++j) {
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
        if (!tables.bounded_lists(syndrome)) continue;
        // The distance below is measured from `hard`, not from the trial word, so a trial flip
        // that the leader undoes costs nothing.
        const uint32_t codeword = word ^ tables.leader(syndrome);
        float distance = 0;
        for (uint32_t differ = codeword ^ hard; differ != 0; differ &= differ - 1)
            distance += reliability[__builtin_ctz(differ)];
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
        // Tested before the comparison with `received`, because a word left as received equals it
        // as well.
        ++row.detected;
        if (tables.message_of(received) == 0) ++row.detected_right_data;
    } else if (decoded.codeword == received) {
        ++row.undetected;
    } else {
        ++row.miscorrected;
    }
}

}  // namespace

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
    // The shift needs n below 32, and the work doubles with each bit: 65536 patterns through both
    // decoders for n = 16.
    for (uint32_t error = 0; error < (1u << n); ++error) {
        WeightOutcome* bounded = &exact.bounded.by_weight[bit_count(error)];
        count_outcome(tables, *bounded, error, decode_bounded(tables, error));
        count_outcome(tables, exact.complete.by_weight[bit_count(error)], error, decode_complete(tables, error));
    }
    return exact;
}

ExactRates linear_rates(const LinearOutcome& outcome, double p) {
    return rates_of_weights(outcome.by_weight.data(), outcome.bits, outcome.data_bits, p);
}

BscTally simulate_bsc(const LinearCodeTables& tables, HardDecoder decoder, double flip, uint64_t frames,
                      uint64_t seed) {
    BscTally tally;
    // `times` lets one decoding stand for many equal frames, as the last call does for the
    // untouched ones.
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
    FlipStream flips(tables.length(), flip, random_streams::RandomBits(seed, 0, 0, 1));
    enum : uint32_t { CHUNK_FRAMES = 1u << 20 };
    uint64_t touched = 0;
    for (uint64_t done = 0; done < frames;) {
        // A chunk's frame count is 32 bits wide while `frames` has 64. 2,500,000 frames run as
        // 1,048,576 twice and then 402,848.
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(CHUNK_FRAMES, frames - done));
        flips.touched(chunk, [&](uint32_t, uint32_t pattern) {
            ++touched;
            count(pattern, 1);
        });
        done += chunk;
    }
    // The pattern of an unflipped frame is asked of the stream and decoded once for all frames the
    // callback did not see; with no frames it adds nothing.
    count(flips.untouched(), frames - touched);
    return tally;
}

}  // namespace lab
