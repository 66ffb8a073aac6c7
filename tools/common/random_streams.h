// Random bits in streams seeded from (seed, point, block, stream), so that
// any block of a measurement, or any character of a text, can be worked
// out on its own, on any thread or machine, and give the same bits: the
// lab and the explorer draw from them. xoshiro256** seeded through
// splitmix64's finaliser. Leaves out: samplers of any law beyond the
// uniform (tools/lab/noise_samplers.h).
#pragma once
#include <stdint.h>

namespace random_streams {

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

}  // namespace random_streams
