// The channel's sampling: a fast generator of random bits, streams seeded
// from (seed, point, block, stream) so that any block can be worked out on
// any thread, flips of a binary symmetric channel placed by geometric gaps
// (one draw per flipped bit, not per bit), and standard normal noise
// (ziggurat) for BPSK over AWGN. Leaves out: everything about codes.
#pragma once
#include <math.h>
#include <stdint.h>

namespace lab {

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

private:
    static uint64_t rotate_left(uint64_t value, int places) { return (value << places) | (value >> (64 - places)); }
    uint64_t state_[4];
};

// The gaps between flipped bits of a binary symmetric channel of flip
// probability p: the number of bits left alone before the next flip is
// geometric, floor(log U / log(1 - p)).
class FlipGaps {
public:
    static constexpr uint64_t NEVER = UINT64_MAX;
    explicit FlipGaps(double flip_probability)
        : flip_probability_(flip_probability), log_keep_(log1p(-flip_probability)) {}
    uint64_t next(RandomBits& random) const {
        if (flip_probability_ <= 0.0) return NEVER;
        if (flip_probability_ >= 1.0) return 0;
        double gap = floor(log(random.uniform_open_closed()) / log_keep_);
        return gap >= 1e18 ? NEVER : static_cast<uint64_t>(gap);
    }

private:
    double flip_probability_, log_keep_;
};

// Standard normal samples by the ziggurat of 128 layers (Marsaglia and
// Tsang), the layer and the value taken from separate bits of one draw.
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

}  // namespace lab
