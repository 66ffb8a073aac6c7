// The ziggurats' tables and what lies outside their rectangles; see
// noise_samplers.h.
#include "noise_samplers.h"

#include <math.h>

namespace lab {

using random_streams::RandomBits;

namespace {
constexpr double SCALE = 0x1.0p55;  // the normal ziggurat's 56-bit signed value's range
constexpr double NORMAL_TAIL_START = 3.442619855899;       // right edge of the base layer
constexpr double NORMAL_LAYER_AREA = 9.91256303526217e-3;  // area of each layer
constexpr double EXPONENTIAL_SCALE = 0x1.0p56;              // the 56-bit unsigned value's range
constexpr double EXPONENTIAL_TAIL_START = 7.69711747013104972;
constexpr double EXPONENTIAL_LAYER_AREA = 3.949659822581572e-3;
}  // namespace

// Layers 1 to 255 lie between the edges x[i] > x[i+1] (x[1] the tail's
// start, x[256] = 0): the rectangle [0, x[i]] of height f(x[i]) up to
// f(x[i+1]). Layer 0 is [0, x[0]] below f(x[1]), x[0] chosen so that its
// area, the tail's included, is every layer's.
ExponentialNoise::ExponentialNoise() {
    double edge[257];
    edge[1] = EXPONENTIAL_TAIL_START;
    edge[0] = EXPONENTIAL_LAYER_AREA / exp(-EXPONENTIAL_TAIL_START);
    for (int layer = 1; layer < 255; ++layer)
        edge[layer + 1] = -log(EXPONENTIAL_LAYER_AREA / edge[layer] + exp(-edge[layer]));
    edge[256] = 0;
    for (int layer = 0; layer < 256; ++layer) {
        width_[layer] = edge[layer] / EXPONENTIAL_SCALE;
        inner_limit_[layer] = static_cast<uint64_t>((edge[layer + 1] / edge[layer]) * EXPONENTIAL_SCALE);
    }
    for (int layer = 0; layer <= 256; ++layer) density_[layer] = exp(-edge[layer]);
}

double ExponentialNoise::outside_rectangle(RandomBits& random, int64_t value, unsigned layer) const {
    // The tail beyond its start is the start plus an exponential sample.
    if (layer == 0) return EXPONENTIAL_TAIL_START + next(random);
    double x = static_cast<double>(value) * width_[layer];
    double u = random.uniform_open_closed();
    if (density_[layer] + u * (density_[layer + 1] - density_[layer]) < exp(-x)) return x;
    return next(random);  // rejected: a sample from scratch
}

NormalNoise::NormalNoise() {
    double edge = NORMAL_TAIL_START, previous_edge = NORMAL_TAIL_START;
    double base_width = NORMAL_LAYER_AREA / exp(-0.5 * edge * edge);
    inner_limit_[0] = static_cast<uint64_t>((edge / base_width) * SCALE);
    inner_limit_[1] = 0;
    width_[0] = base_width / SCALE;
    width_[127] = edge / SCALE;
    density_[0] = 1.0;
    density_[127] = exp(-0.5 * edge * edge);
    for (int layer = 126; layer >= 1; --layer) {
        edge = sqrt(-2.0 * log(NORMAL_LAYER_AREA / edge + exp(-0.5 * edge * edge)));
        inner_limit_[layer + 1] = static_cast<uint64_t>((edge / previous_edge) * SCALE);
        previous_edge = edge;
        density_[layer] = exp(-0.5 * edge * edge);
        width_[layer] = edge / SCALE;
    }
}

double NormalNoise::outside_rectangle(RandomBits& random, int64_t signed_value, unsigned layer) const {
    double x = static_cast<double>(signed_value) * width_[layer];
    if (layer == 0) {  // the tail beyond NORMAL_TAIL_START
        double tail, height;
        do {
            tail = -log(random.uniform_open_closed()) / NORMAL_TAIL_START;
            height = -log(random.uniform_open_closed());
        } while (height + height < tail * tail);
        return signed_value > 0 ? NORMAL_TAIL_START + tail : -NORMAL_TAIL_START - tail;
    }
    double u = random.uniform_open_closed();
    if (density_[layer] + u * (density_[layer - 1] - density_[layer]) < exp(-0.5 * x * x)) return x;
    return next(random);  // rejected: a sample from scratch
}

const ExponentialNoise& exponential_noise() {
    static const ExponentialNoise noise;
    return noise;
}

const NormalNoise& normal_noise() {
    static const NormalNoise noise;
    return noise;
}

}  // namespace lab
