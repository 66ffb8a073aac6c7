// The BPSK modem over AWGN: 0 sent as +1, 1 as -1, standard normal noise
// of the point's deviation added, and the sign as the hard decision.
// Leaves out: the deviation's rule (channel.h) and everything about codes.
#pragma once
#include <stdint.h>

#include "noise_samplers.h"
#include "tools/common/random_streams.h"

namespace lab {

// BPSK over AWGN for one word of `bits` bits: the soft values received
// (+1 for 0, -1 for 1, plus noise of deviation sigma) and their signs.
inline uint32_t send_bpsk(uint32_t word, unsigned bits, double sigma, const NormalNoise& noise, random_streams::RandomBits& random,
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
