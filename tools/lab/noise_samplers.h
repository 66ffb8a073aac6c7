// Samples of the laws the channels draw from a random stream: standard
// exponential (the gaps between a binary symmetric channel's flips) and
// standard normal (AWGN), each by a ziggurat (Marsaglia and Tsang): one
// draw of 64 bits picks a layer and a value, and nearly always lands
// inside the layer's rectangle; the rest is the law's own, worked out of
// line, drawing a sample from scratch when it rejects. Leaves out: the channels themselves
// (bsc_channel.h, bpsk_modem.h).
#pragma once
#include <stdint.h>

#include "tools/common/random_streams.h"

namespace lab {

// A ziggurat of LAYERS layers: the layer from the low bits of one draw,
// a value of 56 bits from the rest (with the sign for a law symmetric
// about 0), and the sample the value scaled to the layer's width while it
// lies inside the layer's rectangle; the rest, rare, is the law's own
// (Law::outside_rectangle).
template <typename Law, unsigned LAYERS, bool SYMMETRIC>
class Ziggurat {
public:
    double next(random_streams::RandomBits& random) const {
        const uint64_t bits = random.next();
        const unsigned layer = bits & (LAYERS - 1);
        const int64_t value = SYMMETRIC ? static_cast<int64_t>(bits) >> 8 : static_cast<int64_t>(bits >> 8);
        const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
        if (magnitude < inner_limit_[layer]) return static_cast<double>(value) * width_[layer];
        return static_cast<const Law*>(this)->outside_rectangle(random, value, layer);
    }

protected:
    uint64_t inner_limit_[LAYERS];
    double width_[LAYERS];
};

// Standard exponential samples by the ziggurat of 256 layers.
class ExponentialNoise : public Ziggurat<ExponentialNoise, 256, false> {
public:
    ExponentialNoise();

private:
    friend Ziggurat;
    double outside_rectangle(random_streams::RandomBits& random, int64_t value, unsigned layer) const;
    double density_[257];
};

// Standard normal samples by the ziggurat of 128 layers.
class NormalNoise : public Ziggurat<NormalNoise, 128, true> {
public:
    NormalNoise();

private:
    friend Ziggurat;
    double outside_rectangle(random_streams::RandomBits& random, int64_t signed_value, unsigned layer) const;
    double density_[128];
};

// The samplers' tables, built once.
const ExponentialNoise& exponential_noise();
const NormalNoise& normal_noise();

}  // namespace lab
