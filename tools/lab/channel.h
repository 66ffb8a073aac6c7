// The channel: its kind and parameters at one point, BPSK (0 sent as +1,
// 1 as -1) with hard decisions, and the sampling behind it. Random bits
// come in streams seeded from (seed, point, block, stream), so that any
// block can be worked out on any thread or machine. A binary symmetric
// channel places its flips by geometric gaps (one draw per flipped bit, not
// per bit), drawn as floor(E / -ln(1 - p)) from exponential samples; over
// AWGN the noise is standard normal. Both samplers are ziggurats (Marsaglia
// and Tsang). Leaves out: everything about codes.
#pragma once
#include <math.h>
#include <stdint.h>

namespace lab {

enum class ChannelKind { BSC, AWGN };

// What the channel does to each bit at one point. Over the binary
// symmetric channel a bit flips with the given probability; over AWGN the
// bit is sent as a BPSK symbol of energy 1, noise of the given standard
// deviation is added, and the sign decides.
struct ChannelSetup {
    ChannelKind kind;
    double coded_flip, uncoded_flip;    // bsc; awgn: of the hard decisions
    double coded_sigma, uncoded_sigma;  // awgn
};
constexpr double CODE_RATE = 0.5;
ChannelSetup bsc_setup(double flip_probability);
// Symbols of energy R Eb: sigma = sqrt(1 / (2 R Eb/N0)), R = 1/2 coded, 1 bare.
ChannelSetup awgn_setup(double ebn0_db);
double noise_sigma(double ebn0_db, double code_rate);

// Q(x), the upper tail of the standard normal distribution, and its
// logarithm, finite far beyond where Q itself underflows.
double normal_upper_tail(double x);
double log_normal_upper_tail(double x);
// Flip probability of hard-decision BPSK over AWGN: Q(sqrt(2 R Eb/N0)).
double hard_decision_flip(double ebn0_db, double code_rate);

inline uint64_t mix64(uint64_t value) {  // splitmix64's finaliser
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// xoshiro256**.
class RandomBits {
public:
    // One stream per (seed, point, block, stream): each is hashed in turn.
    RandomBits(uint64_t seed, uint64_t point, uint64_t block, uint64_t stream) {
        uint64_t key = mix64(mix64(mix64(mix64(seed) ^ point) ^ block) ^ stream);
        for (uint64_t& word : state_) word = key = mix64(key);
    }
    uint64_t next() {
        uint64_t result = rotate_left(state_[1] * 5, 7) * 9;
        uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotate_left(state_[3], 45);
        return result;
    }
    // Uniform in (0, 1]: never 0, so its logarithm is finite.
    double uniform_open_closed() { return static_cast<double>((next() >> 11) + 1) * 0x1.0p-53; }
    // Uniform in [0, n), n at most 2^32 (the multiply-shift map).
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }

private:
    static uint64_t rotate_left(uint64_t value, int places) { return (value << places) | (value >> (64 - places)); }
    uint64_t state_[4];
};

// Standard exponential samples by the ziggurat of 256 layers.
class ExponentialNoise {
public:
    ExponentialNoise();
    double next(RandomBits& random) const {
        uint64_t bits = random.next();
        unsigned layer = bits & 255;
        uint64_t value = bits >> 8;  // 56 bits
        if (value < inner_limit_[layer]) return static_cast<double>(value) * width_[layer];
        return outside_rectangle(random, value, layer);
    }

private:
    double outside_rectangle(RandomBits& random, uint64_t value, unsigned layer) const;
    uint64_t inner_limit_[256];
    double width_[256], density_[257];
};

// Standard normal samples by the ziggurat of 128 layers, the layer and the
// value taken from separate bits of one draw.
class NormalNoise {
public:
    NormalNoise();
    double next(RandomBits& random) const {
        uint64_t bits = random.next();
        unsigned layer = bits & 127;
        int64_t signed_value = static_cast<int64_t>(bits) >> 8;  // 56 bits with the sign
        uint64_t magnitude = static_cast<uint64_t>(signed_value < 0 ? -signed_value : signed_value);
        if (magnitude < inner_limit_[layer]) return static_cast<double>(signed_value) * width_[layer];
        return outside_rectangle(random, signed_value, layer);
    }

private:
    double outside_rectangle(RandomBits& random, int64_t signed_value, unsigned layer) const;
    uint64_t inner_limit_[128];
    double width_[128], density_[128];
};

// The samplers' tables, built once.
const ExponentialNoise& exponential_noise();
const NormalNoise& normal_noise();

// The gaps between flipped bits of a binary symmetric channel of flip
// probability p: the number of bits left alone before the next flip is
// geometric, floor(E / -ln(1 - p)) for E standard exponential.
class FlipGaps {
public:
    static constexpr uint64_t NEVER = UINT64_MAX;
    explicit FlipGaps(double flip_probability)
        : flip_probability_(flip_probability),
          bits_per_unit_(flip_probability > 0 && flip_probability < 1 ? -1.0 / log1p(-flip_probability) : 0),
          noise_(&exponential_noise()) {}
    uint64_t next(RandomBits& random) const {
        if (flip_probability_ <= 0.0) return NEVER;
        if (flip_probability_ >= 1.0) return 0;
        // Never negative: truncation is the floor.
        double gap = noise_->next(random) * bits_per_unit_;
        return gap >= 1e18 ? NEVER : static_cast<uint64_t>(gap);
    }

private:
    double flip_probability_, bits_per_unit_;
    const ExponentialNoise* noise_;
};

// A binary symmetric channel over a stream of frames of BITS bits: the
// error pattern of each frame, in order. Up to p = 1/2 the flips are drawn
// by their gaps; above, the bits left alone are, every other bit flipped;
// at exactly 1/2 each pattern is BITS random bits. Frames that no drawn
// gap reaches have the pattern `untouched()`: none, or all bits flipped.
// `place` fills the patterns of the next frames; `touched` visits only the
// frames a drawn gap reaches. Both draw the same stream in the same order,
// so that a run that skips untouched frames sees exactly what one that
// looks at every frame sees.
template <unsigned BITS>
class FlipStream {
public:
    using Pattern = uint32_t;
    static constexpr Pattern ALL = (1u << BITS) - 1;
    FlipStream(double flip_probability, const RandomBits& random)
        : uniform_(flip_probability == 0.5),
          untouched_(flip_probability > 0.5 ? ALL : 0),
          gaps_(flip_probability > 0.5 ? 1.0 - flip_probability : flip_probability),
          random_(random),
          next_flip_(uniform_ ? 0 : gaps_.next(random_)) {}
    Pattern untouched() const { return untouched_; }

    template <typename Store>
    void place(Store* patterns, uint32_t frames) {
        if (uniform_) {
            for (uint32_t k = 0; k < frames; ++k) patterns[k] = static_cast<Store>(uniform_pattern());
            return;
        }
        for (uint32_t k = 0; k < frames; ++k) patterns[k] = static_cast<Store>(untouched_);
        const uint64_t end = static_cast<uint64_t>(frames) * BITS;
        while (next_flip_ < end) {
            patterns[next_flip_ / BITS] = static_cast<Store>(patterns[next_flip_ / BITS] ^ (1u << (next_flip_ % BITS)));
            advance();
        }
        if (next_flip_ != FlipGaps::NEVER) next_flip_ -= end;
    }

    // Calls visit(frame, pattern) for each of the next `frames` frames that
    // a drawn gap reaches (every frame at p = 1/2), in order.
    template <typename Visit>
    void touched(uint32_t frames, Visit visit) {
        if (uniform_) {
            for (uint32_t k = 0; k < frames; ++k) visit(k, uniform_pattern());
            return;
        }
        const uint64_t end = static_cast<uint64_t>(frames) * BITS;
        while (next_flip_ < end) {
            const uint64_t frame = next_flip_ / BITS, frame_end = (frame + 1) * BITS;
            Pattern pattern = untouched_;
            do {
                pattern ^= 1u << (next_flip_ % BITS);
                advance();
            } while (next_flip_ < frame_end);
            visit(static_cast<uint32_t>(frame), pattern);
        }
        if (next_flip_ != FlipGaps::NEVER) next_flip_ -= end;
    }

private:
    void advance() {
        uint64_t gap = gaps_.next(random_);
        next_flip_ = gap == FlipGaps::NEVER || gap >= FlipGaps::NEVER - next_flip_ - 1 ? FlipGaps::NEVER
                                                                                       : next_flip_ + 1 + gap;
    }
    Pattern uniform_pattern() {
        if (spare_bits_ < BITS) {
            spare_ = random_.next();
            spare_bits_ = 64;
        }
        Pattern pattern = static_cast<Pattern>(spare_ & ALL);
        spare_ >>= BITS;
        spare_bits_ -= BITS;
        return pattern;
    }
    bool uniform_;
    Pattern untouched_;
    FlipGaps gaps_;
    RandomBits random_;
    uint64_t next_flip_;  // bit index from the start of the next frame asked for
    uint64_t spare_ = 0;
    unsigned spare_bits_ = 0;
};

// BPSK over AWGN for one word of `bits` bits: the soft values received
// (+1 for 0, -1 for 1, plus noise of deviation sigma) and their signs.
inline uint32_t send_bpsk(uint32_t word, unsigned bits, double sigma, const NormalNoise& noise, RandomBits& random,
                          float* soft) {
    uint32_t hard = 0;
    for (unsigned bit = 0; bit < bits; ++bit) {
        double symbol = (word >> bit) & 1 ? -1.0 : 1.0;
        soft[bit] = static_cast<float>(symbol + sigma * noise.next(random));
        hard |= static_cast<uint32_t>(soft[bit] < 0.0f) << bit;
    }
    return hard;
}

}  // namespace lab
