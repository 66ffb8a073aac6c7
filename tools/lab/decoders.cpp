// The decoders and their table; see decoders.h.
#include "decoders.h"

#include <math.h>

namespace lab {

namespace {

// The program's: the syndrome's listed correction (an error of at most
// two bits), or the word left as received when the syndrome is not listed.
class SyndromeDecoder : public WordDecoder {
public:
    explicit SyndromeDecoder(const CodeTables& tables) : tables_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        const uint16_t word = static_cast<uint16_t>(received.hard);
        const uint8_t syndrome = syndrome_of(tables_, word);
        const uint16_t codeword = static_cast<uint16_t>(word ^ tables_.program_correction[syndrome]);
        return {codeword, static_cast<uint8_t>(codeword), !tables_.program_lists[syndrome]};
    }

private:
    const CodeTables& tables_;
};

// The nearest codeword by Hamming distance: the coset leader flipped back.
class NearestCodewordDecoder : public WordDecoder {
public:
    explicit NearestCodewordDecoder(const CodeTables& tables) : tables_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        const uint16_t codeword = complete_decode(tables_, static_cast<uint16_t>(received.hard));
        return {codeword, static_cast<uint8_t>(codeword), false};
    }

private:
    const CodeTables& tables_;
};

// Maximum likelihood over BPSK: the codeword of largest correlation with
// the soft values, among all 256; the same as least discrepancy, the sum
// of |r_i| over the positions where the codeword differs from the hard
// decisions. A data byte d is the hard data bits with the flips F, its
// discrepancy the sum of |r_j| over F plus that of its parity byte over
// the parity bits where they differ from the hard ones. So only flips F
// whose data part alone stays within the best discrepancy found can win:
// they are searched depth first over the data positions from the least
// reliable up, a branch cut as soon as its data part passes the best. At
// high Eb/N0 a handful of bytes are looked at, at low all 256 at worst.
// Of equal discrepancies, the lowest data byte.
class MaximumLikelihoodDecoder : public WordDecoder {
public:
    explicit MaximumLikelihoodDecoder(const CodeTables& tables) : tables_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        Search search;
        const uint16_t hard = static_cast<uint16_t>(received.hard);
        const uint8_t hard_data = static_cast<uint8_t>(hard), hard_parity = static_cast<uint8_t>(hard >> 8);
        // The parity bits' discrepancy of any mismatch byte, by its nibbles.
        float parity_cost[2][16];
        for (unsigned half = 0; half < 2; ++half) {
            parity_cost[half][0] = 0;
            for (unsigned bit = 0; bit < 4; ++bit) {
                const float cost = fabsf(received.soft[8 + 4 * half + bit]);
                for (unsigned low = 0; low < (1u << bit); ++low)
                    parity_cost[half][(1u << bit) | low] = parity_cost[half][low] + cost;
            }
        }
        search.parity_cost = parity_cost;
        search.tables = &tables_;
        search.hard_parity = hard_parity;
        // The data positions from the least reliable up.
        for (unsigned j = 0; j < DATA_BITS; ++j) {
            unsigned k = j;
            const float cost = fabsf(received.soft[j]);
            for (; k > 0 && search.cost[k - 1] > cost; --k) {
                search.cost[k] = search.cost[k - 1];
                search.position[k] = search.position[k - 1];
            }
            search.cost[k] = cost;
            search.position[k] = static_cast<uint8_t>(j);
        }
        // A good first best makes the search short: the hard data bits, or
        // the syndrome decoder's codeword when it finds one.
        search.best_data = hard_data;
        search.best = search.discrepancy(hard_data, 0);
        const uint8_t syndrome = syndrome_of(tables_, hard);
        if (tables_.program_lists[syndrome]) {
            const uint8_t data = static_cast<uint8_t>(hard ^ tables_.program_correction[syndrome]);
            float data_cost = 0;
            for (uint32_t flips = data ^ hard_data; flips != 0; flips &= flips - 1)
                data_cost += fabsf(received.soft[__builtin_ctz(flips)]);
            const float total = search.discrepancy(data, data_cost);
            if (total < search.best || (total == search.best && data < search.best_data)) {
                search.best = total;
                search.best_data = data;
            }
        }
        search.from(0, hard_data, 0);
        return {tables_.codeword[search.best_data], search.best_data, false};
    }

private:
    struct Search {
        const CodeTables* tables;
        const float (*parity_cost)[16];
        uint8_t hard_parity, best_data, position[DATA_BITS];
        float cost[DATA_BITS], best;
        float discrepancy(uint8_t data, float data_cost) const {
            const uint8_t mismatch = static_cast<uint8_t>((tables->codeword[data] >> 8) ^ hard_parity);
            return data_cost + parity_cost[0][mismatch & 15] + parity_cost[1][mismatch >> 4];
        }
        // Every flip set that adds positions from `first` on to `data`.
        void from(unsigned first, uint8_t data, float data_cost) {
            for (unsigned k = first; k < DATA_BITS; ++k) {
                const float with = data_cost + cost[k];
                if (with > best) return;  // the rest cost as much or more
                const uint8_t flipped = static_cast<uint8_t>(data ^ (1u << position[k]));
                const float total = discrepancy(flipped, with);
                if (total < best || (total == best && flipped < best_data)) {
                    best = total;
                    best_data = flipped;
                }
                from(k + 1, flipped, with);
            }
        }
    };
    const CodeTables& tables_;
};

// Chase's second algorithm: the hard decisions with every choice of flips
// on the two least reliable positions (floor(d/2) for d = 5), each through
// the program's syndrome decoder; of the codewords found, the one nearest
// the soft values (least sum of |r_i| where it differs from the hard
// decisions, the same as largest correlation). With none found, the word is
// left as received.
class Chase2Decoder : public WordDecoder {
public:
    explicit Chase2Decoder(const CodeTables& tables) : tables_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        float reliability[WORD_BITS];
        unsigned least = 0, second = 1;
        for (unsigned i = 0; i < WORD_BITS; ++i) reliability[i] = fabsf(received.soft[i]);
        if (reliability[second] < reliability[least]) least = 1, second = 0;
        for (unsigned i = 2; i < WORD_BITS; ++i) {
            if (reliability[i] < reliability[least]) {
                second = least;
                least = i;
            } else if (reliability[i] < reliability[second]) {
                second = i;
            }
        }
        const uint16_t hard = static_cast<uint16_t>(received.hard);
        const uint16_t trials[4] = {0, static_cast<uint16_t>(1u << least), static_cast<uint16_t>(1u << second),
                                    static_cast<uint16_t>((1u << least) | (1u << second))};
        bool found = false;
        uint16_t best = hard;
        float best_distance = 0;
        for (uint16_t trial : trials) {
            const uint16_t word = static_cast<uint16_t>(hard ^ trial);
            const uint8_t syndrome = syndrome_of(tables_, word);
            if (!tables_.program_lists[syndrome]) continue;
            const uint16_t codeword = static_cast<uint16_t>(word ^ tables_.program_correction[syndrome]);
            float distance = 0;
            for (uint32_t differ = codeword ^ hard; differ != 0; differ &= differ - 1)
                distance += reliability[__builtin_ctz(differ)];
            if (!found || distance < best_distance) {
                found = true;
                best = codeword;
                best_distance = distance;
            }
        }
        return {best, static_cast<uint8_t>(best), !found};
    }

private:
    const CodeTables& tables_;
};

// The 8 data bits sent alone, taken as they arrive.
class BareBitsDecoder : public WordDecoder {
public:
    explicit BareBitsDecoder(const CodeTables&) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        const uint8_t data = static_cast<uint8_t>(received.hard);
        return {data, data, false};
    }
};

template <typename Decoder>
std::unique_ptr<WordDecoder> make(const CodeTables& tables) {
    return std::unique_ptr<WordDecoder>(new Decoder(tables));
}

using Aim = FailureAim::Kind;

}  // namespace

const DecoderEntry DECODERS[DECODER_COUNT] = {
    {"program", "syndrome decoder, t = 2, detects the rest (the program's)", false, false,
     {Aim::ANY_POSITIONS, 3, 3}, make<SyndromeDecoder>},
    {"complete", "nearest codeword", false, false, {Aim::ANY_POSITIONS, 3, 3}, make<NearestCodewordDecoder>},
    {"ml", "maximum likelihood, soft", true, false, {Aim::CODEWORD_SUPPORTS, 5, 7}, make<MaximumLikelihoodDecoder>},
    {"chase2", "Chase-2, soft", true, false, {Aim::ANY_POSITIONS, 5, 5}, make<Chase2Decoder>},
    {"uncoded", "uncoded", false, true, {Aim::ANY_POSITIONS, 1, 1}, make<BareBitsDecoder>},
};

unsigned decoders_over(ChannelKind kind) {
    unsigned decoders = 0;
    for (unsigned k = 0; k < DECODER_COUNT; ++k)
        if (kind == ChannelKind::AWGN || !DECODERS[k].soft) decoders |= 1u << k;
    return decoders;
}

DecoderSet::DecoderSet(const CodeTables& tables) {
    for (unsigned k = 0; k < DECODER_COUNT; ++k) decoders_[k] = DECODERS[k].make(tables);
}

}  // namespace lab
