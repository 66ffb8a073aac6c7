// The laws of importance sampling and their weights; see importance.h.
#include "importance.h"

#include <math.h>

#include <algorithm>

#include "bounds.h"

namespace lab {

ImportanceBias default_bias(const MeasuredCode& code, unsigned decoder, const ChannelSetup& channel) {
    const double p = DECODERS[decoder].bare ? channel.uncoded_flip : channel.coded_flip;
    // Never beyond 1/2: a law that flips every bit (the one bare bit of a
    // code of k = 1) would weigh every frame alike, its spread none.
    const double aimed =
        std::min(0.5, static_cast<double>(failure_aim(code, decoder).weight) / bits_read(code, decoder));
    // A BSC of p = 0 has no error to find; over AWGN a p below the smallest
    // double is aimed at all the same, so that failing frames (of weight 0)
    // end the point.
    const double flip = (p > 0 || channel.kind == ChannelKind::AWGN) && p < aimed ? aimed : p;
    return {flip, flip, 1.0, 1.0};
}

ImportanceAims importance_aims(const MeasuredCode& code) {
    ImportanceAims aims;
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        const FailureAim aim = failure_aim(code, d);
        if (aim.kind != FailureAim::Kind::CODEWORD_SUPPORTS) continue;
        for (uint32_t message = 1; message <= code.message_mask(); ++message) {
            const uint32_t codeword = code.codeword(message);
            const unsigned weight = bit_count(codeword);
            if (weight >= aim.weight && weight <= aim.most_weight) aims.supports[d].push_back(codeword);
        }
    }
    return aims;
}

BscImportance::BscImportance(const MeasuredCode& code, unsigned decoder, double p, const ImportanceBias& bias) {
    const unsigned bits = bits_read(code, decoder);
    const double q = bias.assumed_flip;
    for (unsigned k = 0; k <= MOST_WORD_BITS; ++k) {
        if (k > bits) {
            log_weight_[k] = -INFINITY;
        } else if (p == q) {
            log_weight_[k] = 0;
        } else {  // k log(p/q) + (bits - k) log((1-p)/(1-q)), with 0 log 0 = 0
            const double flipped = k == 0 ? 0 : k * (log(p) - log(q));
            const double kept = k == bits ? 0 : (bits - k) * (log1p(-p) - log1p(-q));
            log_weight_[k] = flipped + kept;
        }
    }
    log_most_failing_weight_ = -INFINITY;
    for (unsigned k = failure_aim(code, decoder).weight; k <= bits; ++k)
        log_most_failing_weight_ = fmax(log_most_failing_weight_, log_weight_[k]);
}

AwgnImportance::AwgnImportance(const MeasuredCode& code, unsigned decoder, const ImportanceAims& aims, double sigma,
                               const ImportanceBias& bias)
    : bits_(bits_read(code, decoder)),
      set_size_(failure_aim(code, decoder).weight),
      supports_(failure_aim(code, decoder).kind == FailureAim::Kind::CODEWORD_SUPPORTS ? &aims.supports[decoder]
                                                                                       : nullptr),
      sigma_(sigma),
      shift_(bias.shift),
      assumed_shift_(bias.assumed_shift) {
    if (supports_ != nullptr) {
        double log_total = -INFINITY;
        for (uint32_t support : *supports_) {
            log_probability_.push_back(log_normal_upper_tail(sqrt(bit_count(support)) / sigma));
            log_total = log_sum(log_total, log_probability_.back());
        }
        double sum = 0;
        for (double& log_p : log_probability_) {
            log_p -= log_total;
            cumulative_.push_back(sum += exp(log_p));
        }
        log_components_ = 0;
    } else {  // log C(bits, set size)
        log_components_ = lgamma(bits_ + 1.0) - lgamma(set_size_ + 1.0) - lgamma(bits_ - set_size_ + 1.0);
    }
}

uint32_t AwgnImportance::draw(uint32_t sent, random_streams::RandomBits& random, const NormalNoise& noise, float* soft,
                              double& log_weight) const {
    // The component: a codeword's support, or a set of positions drawn by
    // the first steps of a Fisher-Yates shuffle.
    uint32_t moved = 0;
    if (supports_ != nullptr) {
        const double u = random.uniform_open_closed() * cumulative_.back();
        const size_t k = std::lower_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin();
        moved = (*supports_)[std::min(k, supports_->size() - 1)];
    } else {
        uint8_t positions[MOST_WORD_BITS];
        for (unsigned i = 0; i < bits_; ++i) positions[i] = static_cast<uint8_t>(i);
        for (unsigned k = 0; k < set_size_; ++k) {
            unsigned pick = k + random.below(bits_ - k);
            uint8_t chosen = positions[pick];
            positions[pick] = positions[k];
            positions[k] = chosen;
            moved |= 1u << chosen;
        }
    }
    const double inverse_variance = 1.0 / (sigma_ * sigma_);
    double exponent[MOST_WORD_BITS];  // -a u_i / sigma^2
    uint32_t hard = 0;
    for (unsigned i = 0; i < bits_; ++i) {
        const double symbol = (sent >> i) & 1 ? -1.0 : 1.0;
        double n = sigma_ * noise.next(random);
        if ((moved >> i) & 1) n -= shift_ * symbol;
        soft[i] = static_cast<float>(symbol + n);
        hard |= static_cast<uint32_t>(soft[i] < 0.0f) << i;
        exponent[i] = -assumed_shift_ * symbol * n * inverse_variance;
    }
    const double half_shift_squared = 0.5 * assumed_shift_ * assumed_shift_ * inverse_variance;
    double log_mixture;  // log of the sum over components of their ratios
    if (supports_ != nullptr) {
        // Each component's log ratio, then their sum scaled by the largest.
        double logs[codes::MOST_CODEWORDS], top = -INFINITY;
        const size_t components = supports_->size();
        for (size_t k = 0; k < components; ++k) {
            const uint32_t support = (*supports_)[k];
            double sum = log_probability_[k] - half_shift_squared * bit_count(support);
            for (uint32_t rest = support; rest != 0; rest &= rest - 1) sum += exponent[__builtin_ctz(rest)];
            logs[k] = sum;
            top = fmax(top, sum);
        }
        double total = 0;
        for (size_t k = 0; k < components; ++k) total += exp(logs[k] - top);
        log_mixture = top + log(total);
    } else {
        // e_w of x_i = exp(exponent_i - top), every x_i <= 1.
        double top = exponent[0];
        for (unsigned i = 1; i < bits_; ++i) top = fmax(top, exponent[i]);
        double symmetric[MOST_WORD_BITS + 1] = {1.0};
        for (unsigned i = 0; i < bits_; ++i) {
            const double x = exp(exponent[i] - top);
            for (unsigned k = set_size_; k >= 1; --k) symmetric[k] += symmetric[k - 1] * x;
        }
        log_mixture = set_size_ * top + log(symmetric[set_size_]) - half_shift_squared * set_size_;
    }
    log_weight = log_components_ - log_mixture;  // the supports' probabilities are in the mixture
    return hard;
}

}  // namespace lab
