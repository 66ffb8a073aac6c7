// The decoders and their table; see decoders.h.
#include "decoders.h"

#include <math.h>

#include <algorithm>

#include "linear_code_lab.h"
#include "soft_search.h"

namespace lab {

namespace {

// The program's code on its proven engine.

// The program's: the syndrome's listed correction (an error of at most
// two bits), or the word left as received when the syndrome is not listed.
class SyndromeDecoder : public WordDecoder {
public:
    explicit SyndromeDecoder(const CodeTables& tables) : tables_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        const uint16_t word = static_cast<uint16_t>(received.hard);
        const uint8_t syndrome = syndrome_of(tables_, word);
        const uint16_t codeword = program_corrected(tables_, word, syndrome);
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
// the soft values, among all 256, on the processor's widest vectors (see
// soft_search.h); of equal correlations, the lowest data byte.
class MaximumLikelihoodDecoder : public WordDecoder {
public:
    explicit MaximumLikelihoodDecoder(const CodeTables& tables) : tables_(tables), search_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        const uint8_t data = search_.best_data(received.soft);
        return {tables_.codeword[data], data, false};
    }

private:
    const CodeTables& tables_;
    const CorrelationSearch search_;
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
        const auto [least, second] = least_reliable(received.soft);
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
            const uint16_t codeword = program_corrected(tables_, word, syndrome);
            if (found && codeword == best) continue;  // often: the same codeword again
            float distance = 0;
            for (uint32_t differ = codeword ^ hard; differ != 0; differ &= differ - 1)
                distance += fabsf(received.soft[__builtin_ctz(differ)]);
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

// Any other code: the same rules through linear_code_lab.h.

DecodedWord decoded(const LinearDecoded& word) { return {word.codeword, word.message, word.left_as_received}; }

// A rule of hard decisions, or of soft values with the code's tables alone.
typedef LinearDecoded (*LinearRule)(const LinearCodeTables& tables, const ReceivedWord& received);
template <LinearRule rule>
class LinearRuleDecoder : public WordDecoder {
public:
    explicit LinearRuleDecoder(const LinearCodeTables& tables) : tables_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override { return decoded(rule(tables_, received)); }

private:
    const LinearCodeTables& tables_;
};
LinearDecoded bounded(const LinearCodeTables& tables, const ReceivedWord& received) {
    return codes::decode_bounded(tables, received.hard);
}
LinearDecoded complete(const LinearCodeTables& tables, const ReceivedWord& received) {
    return codes::decode_complete(tables, received.hard);
}
LinearDecoded chase2(const LinearCodeTables& tables, const ReceivedWord& received) {
    return decode_chase2(tables, received.hard, received.soft);
}

class SoftSearchDecoder : public WordDecoder {
public:
    explicit SoftSearchDecoder(const LinearCodeTables& tables) : search_(tables) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        return decoded(search_.decode(received.hard, received.soft));
    }

private:
    const SoftMaximumLikelihood search_;
};

// The k data bits sent alone, taken as they arrive.
class BareBitsDecoder : public WordDecoder {
public:
    explicit BareBitsDecoder(uint32_t message_mask) : mask_(message_mask) {}
    DecodedWord decode(const ReceivedWord& received) const override {
        const uint32_t data = received.hard & mask_;
        return {data, data, false};
    }

private:
    uint32_t mask_;
};

// The program's decoder on the program's code, the general one on any other.
template <typename ProgramDecoder, typename LinearDecoder>
std::unique_ptr<WordDecoder> make(const MeasuredCode& code) {
    if (code.program()) return std::unique_ptr<WordDecoder>(new ProgramDecoder(code.tables));
    return std::unique_ptr<WordDecoder>(new LinearDecoder(code.linear));
}
std::unique_ptr<WordDecoder> make_bare(const MeasuredCode& code) {
    return std::unique_ptr<WordDecoder>(new BareBitsDecoder(code.message_mask()));
}

}  // namespace

const DecoderEntry DECODERS[DECODER_COUNT] = {
    {"program", "syndrome decoder, t = 2, detects the rest (the program's)", false, false,
     make<SyndromeDecoder, LinearRuleDecoder<bounded>>},
    {"complete", "nearest codeword", false, false, make<NearestCodewordDecoder, LinearRuleDecoder<complete>>},
    {"ml", "maximum likelihood, soft", true, false, make<MaximumLikelihoodDecoder, SoftSearchDecoder>},
    {"chase2", "Chase-2, soft", true, false, make<Chase2Decoder, LinearRuleDecoder<chase2>>},
    {"uncoded", "uncoded", false, true, make_bare},
};

FailureAim failure_aim(const MeasuredCode& code, unsigned decoder) {
    using Aim = FailureAim::Kind;
    const unsigned d = code.linear.distance(), beyond = code.linear.corrects() + 1;
    switch (decoder) {
        case MAXIMUM_LIKELIHOOD: return {Aim::CODEWORD_SUPPORTS, d, d + 2};
        case CHASE2: {
            const unsigned weight = std::min(beyond + d / 2, code.word_bits());
            return {Aim::ANY_POSITIONS, weight, weight};
        }
        case UNCODED: return {Aim::ANY_POSITIONS, 1, 1};
        default: return {Aim::ANY_POSITIONS, beyond, beyond};
    }
}

std::string reader_name(const MeasuredCode& code, unsigned decoder) {
    if (code.program() || decoder != PROGRAM) return DECODERS[decoder].reader_name;
    return "syndrome decoder, t = " + std::to_string(code.linear.corrects()) + ", detects the rest";
}

unsigned decoders_over(ChannelKind kind) {
    unsigned decoders = 0;
    for (unsigned k = 0; k < DECODER_COUNT; ++k)
        if (kind == ChannelKind::AWGN || !DECODERS[k].soft) decoders |= 1u << k;
    return decoders;
}

DecoderSet::DecoderSet(const MeasuredCode& code) {
    for (unsigned k = 0; k < DECODER_COUNT; ++k) decoders_[k] = DECODERS[k].make(code);
}

}  // namespace lab
