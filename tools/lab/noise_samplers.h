// Samples of the laws the channels draw from a random stream: standard
// exponential (the gaps between a binary symmetric channel's flips) and
// standard normal (AWGN), each by a ziggurat (Marsaglia and Tsang): one
// draw of 64 bits picks a layer and a value, and nearly always lands
// inside the layer's rectangle; the rest is worked out of line, drawing
// again as a sample from scratch. Leaves out: the channels themselves
// (bsc_channel.h, bpsk_modem.h).
#pragma once
#include <stdint.h>

#include "tools/common/random_streams.h"

namespace lab {

// Standard exponential samples by the ziggurat of 256 layers.
class ExponentialNoise {
public:
    ExponentialNoise();
    double next(random_streams::RandomBits& random) const {
        uint64_t bits = random.next();
        unsigned layer = bits & 255;
        uint64_t value = bits >> 8;  // 56 bits
        if (value < inner_limit_[layer]) return static_cast<double>(value) * width_[layer];
        return outside_rectangle(random, value, layer);
    }

private:
    double outside_rectangle(random_streams::RandomBits& random, uint64_t value, unsigned layer) const;
    uint64_t inner_limit_[256];
    double width_[256], density_[257];
};

// Standard normal samples by the ziggurat of 128 layers, the layer and the
// value taken from separate bits of one draw.
class NormalNoise {
public:
    NormalNoise();
    double next(random_streams::RandomBits& random) const {
        uint64_t bits = random.next();
        unsigned layer = bits & 127;
        int64_t signed_value = static_cast<int64_t>(bits) >> 8;  // 56 bits with the sign
        uint64_t magnitude = static_cast<uint64_t>(signed_value < 0 ? -signed_value : signed_value);
        if (magnitude < inner_limit_[layer]) return static_cast<double>(signed_value) * width_[layer];
        return outside_rectangle(random, signed_value, layer);
    }

private:
    double outside_rectangle(random_streams::RandomBits& random, int64_t signed_value, unsigned layer) const;
    uint64_t inner_limit_[128];
    double width_[128], density_[128];
};

// The samplers' tables, built once.
const ExponentialNoise& exponential_noise();
const NormalNoise& normal_noise();

}  // namespace lab
