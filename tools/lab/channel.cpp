// The channel's setups and the normal law's tail; see channel.h.
#include "channel.h"

#include <math.h>

namespace lab {

ChannelSetup bsc_setup(double flip_probability) {
    return {ChannelKind::BSC, flip_probability, flip_probability, 0, 0};
}

double noise_sigma(double ebn0_db, double code_rate) {
    return sqrt(1.0 / (2.0 * code_rate * pow(10.0, ebn0_db / 10.0)));
}

ChannelSetup awgn_setup(double ebn0_db, double code_rate) {
    return {ChannelKind::AWGN, hard_decision_flip(ebn0_db, code_rate), hard_decision_flip(ebn0_db, 1.0),
            noise_sigma(ebn0_db, code_rate), noise_sigma(ebn0_db, 1.0)};
}

double normal_upper_tail(double x) { return 0.5 * erfc(x / sqrt(2.0)); }

double log_normal_upper_tail(double x) {
    if (x < 20) return x < -5 ? log1p(-normal_upper_tail(-x)) : log(normal_upper_tail(x));
    // Q(x) = phi(x) / x (1 - 1/x^2 + 3/x^4 - 15/x^6 + 105/x^8 ...): the next
    // term is below 1e-10 of the sum from x = 20 on.
    const double y = 1.0 / (x * x);
    return -0.5 * x * x - log(x) - 0.5 * log(2 * M_PI) + log1p(y * (-1 + y * (3 + y * (-15 + y * 105))));
}

double hard_decision_flip(double ebn0_db, double code_rate) {
    return normal_upper_tail(1.0 / noise_sigma(ebn0_db, code_rate));
}

}  // namespace lab
