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
// the soft values, among all 256. Code bit i is the parity of d & g_i for
// the data byte d and the generator's column g_i, so the correlations of
// all data bytes, sum_i r_i (-1)^(d . g_i), are the Walsh-Hadamard
// transform of F[v] = sum of r_i over the positions with g_i = v. F has 16
// nonzero entries: the transform over the low 2 bits of the index is 16
// additions of a signed vector of 4 (one SSE register), the rest 6 stages
// of butterflies on 64 such vectors: some 400 vector operations for all
// 256 correlations, and as many to find the largest.
class MaximumLikelihoodDecoder : public WordDecoder {
public:
    enum : unsigned { LANES = 4, VECTORS = 256 / LANES };
    typedef float Lanes __attribute__((vector_size(4 * LANES)));
    typedef int32_t LaneMasks __attribute__((vector_size(4 * LANES)));
    explicit MaximumLikelihoodDecoder(const CodeTables& tables) : tables_(tables) {
        for (unsigned i = 0; i < WORD_BITS; ++i) {
            column_[i] = 0;
            for (unsigned j = 0; j < DATA_BITS; ++j)
                if ((tables.codeword[1u << j] >> i) & 1) column_[i] = static_cast<uint8_t>(column_[i] | (1u << j));
        }
        for (unsigned low = 0; low < LANES; ++low)
            for (unsigned lane = 0; lane < LANES; ++lane) signs_[low][lane] = bit_count(low & lane) % 2 ? -1.0f : 1.0f;
    }
    DecodedWord decode(const ReceivedWord& received) const override {
        Lanes correlation[VECTORS] = {};  // correlation[d / LANES][d % LANES]
        for (unsigned i = 0; i < WORD_BITS; ++i) {
            const unsigned v = column_[i];
            correlation[v / LANES] += received.soft[i] * signs_[v % LANES];
        }
        // The stages over bits 0 to 2 of the vector's index, eight vectors
        // at a time in registers; then those over bits 3 to 5, the largest
        // of each lane kept as they come. Then the first data byte of that
        // largest correlation: of equal ones, the lowest.
        for (unsigned group = 0; group < VECTORS; group += 8) eight_stages(correlation + group, 1);
        Lanes best = correlation[0];
        for (unsigned first = 0; first < 8; ++first) {
            Lanes* group = correlation + first;
            eight_stages(group, 8);
            for (unsigned m = 0; m < 8; ++m) {
                const LaneMasks larger = group[8 * m] > best;
                best = reinterpret_cast<Lanes>((reinterpret_cast<LaneMasks>(group[8 * m]) & larger) |
                                               (reinterpret_cast<LaneMasks>(best) & ~larger));
            }
        }
        float largest = best[0];
        for (unsigned lane = 1; lane < LANES; ++lane) largest = best[lane] > largest ? best[lane] : largest;
        unsigned data = 0;
        while (correlation[data / LANES][data % LANES] != largest) ++data;
        return {tables_.codeword[data], static_cast<uint8_t>(data), false};
    }

private:
    static void butterfly(Lanes& a, Lanes& b) {
        const Lanes sum = a + b;
        b = a - b;
        a = sum;
    }
    // Three stages of the transform, (a, b) to (a + b, a - b), on the eight
    // vectors v[0], v[stride], ..., v[7 stride].
    static void eight_stages(Lanes* v, unsigned stride) {
        Lanes a[8];
        for (unsigned k = 0; k < 8; ++k) a[k] = v[k * stride];
        butterfly(a[0], a[1]), butterfly(a[2], a[3]), butterfly(a[4], a[5]), butterfly(a[6], a[7]);
        butterfly(a[0], a[2]), butterfly(a[1], a[3]), butterfly(a[4], a[6]), butterfly(a[5], a[7]);
        butterfly(a[0], a[4]), butterfly(a[1], a[5]), butterfly(a[2], a[6]), butterfly(a[3], a[7]);
        for (unsigned k = 0; k < 8; ++k) v[k * stride] = a[k];
    }
    const CodeTables& tables_;
    uint8_t column_[WORD_BITS];
    Lanes signs_[LANES];  // (-1)^(low . lane)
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
