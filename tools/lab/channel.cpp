// The ziggurat's tables and its slow path; see channel.h.
#include "channel.h"

namespace lab {

namespace {
constexpr double TAIL_START = 3.442619855899;       // right edge of the base layer
constexpr double LAYER_AREA = 9.91256303526217e-3;  // area of each layer
constexpr double SCALE = 0x1.0p55;                  // the 56-bit signed value's range
}  // namespace

NormalNoise::NormalNoise() {
    double edge = TAIL_START, previous_edge = TAIL_START;
    double base_width = LAYER_AREA / exp(-0.5 * edge * edge);
    inner_limit_[0] = static_cast<uint64_t>((edge / base_width) * SCALE);
    inner_limit_[1] = 0;
    width_[0] = base_width / SCALE;
    width_[127] = edge / SCALE;
    density_[0] = 1.0;
    density_[127] = exp(-0.5 * edge * edge);
    for (int layer = 126; layer >= 1; --layer) {
        edge = sqrt(-2.0 * log(LAYER_AREA / edge + exp(-0.5 * edge * edge)));
        inner_limit_[layer + 1] = static_cast<uint64_t>((edge / previous_edge) * SCALE);
        previous_edge = edge;
        density_[layer] = exp(-0.5 * edge * edge);
        width_[layer] = edge / SCALE;
    }
}

double NormalNoise::outside_rectangle(RandomBits& random, int64_t signed_value, unsigned layer) const {
    for (;;) {
        double x = static_cast<double>(signed_value) * width_[layer];
        if (layer == 0) {  // the tail beyond TAIL_START
            double tail, height;
            do {
                tail = -log(random.uniform_open_closed()) / TAIL_START;
                height = -log(random.uniform_open_closed());
            } while (height + height < tail * tail);
            return signed_value > 0 ? TAIL_START + tail : -TAIL_START - tail;
        }
        double u = random.uniform_open_closed();
        if (density_[layer] + u * (density_[layer - 1] - density_[layer]) < exp(-0.5 * x * x)) return x;
        uint64_t bits = random.next();
        layer = bits & 127;
        signed_value = static_cast<int64_t>(bits) >> 8;
        uint64_t magnitude = static_cast<uint64_t>(signed_value < 0 ? -signed_value : signed_value);
        if (magnitude < inner_limit_[layer]) return static_cast<double>(signed_value) * width_[layer];
    }
}

}  // namespace lab
