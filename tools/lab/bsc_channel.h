// The binary symmetric channel as a stream of flips: the gaps between
// flipped bits drawn as floor(E / -ln(1 - p)) from exponential samples
// (one draw per flipped bit, not per bit), and the error patterns of a run
// of frames placed from them. Leaves out: the channel's parameters at a
// point (channel.h) and everything about codes.
#pragma once
#include <math.h>
#include <stdint.h>

#include "noise_samplers.h"
#include "tools/common/random_streams.h"

namespace lab {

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
    uint64_t next(random_streams::RandomBits& random) const {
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

// A binary symmetric channel over a stream of frames of `bits` bits (at
// most 32): the
// error pattern of each frame, in order. Up to p = 1/2 the flips are drawn
// by their gaps; above, the bits left alone are, every other bit flipped;
// at exactly 1/2 each pattern is `bits` random bits. Frames that no drawn
// gap reaches have the pattern `untouched()`: none, or all bits flipped.
// `place` fills the patterns of the next frames; `touched` visits only the
// frames a drawn gap reaches. Both draw the same stream in the same order,
// so that a run that skips untouched frames sees exactly what one that
// looks at every frame sees.
class FlipStream {
public:
    using Pattern = uint32_t;
    FlipStream(unsigned bits, double flip_probability, const random_streams::RandomBits& random)
        : bits_(bits),
          all_(bits >= 32 ? ~0u : (1u << bits) - 1),
          uniform_(flip_probability == 0.5),
          untouched_(flip_probability > 0.5 ? all_ : 0),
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
        const uint64_t end = static_cast<uint64_t>(frames) * bits_;
        while (next_flip_ < end) {
            patterns[next_flip_ / bits_] =
                static_cast<Store>(patterns[next_flip_ / bits_] ^ (1u << (next_flip_ % bits_)));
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
        const uint64_t end = static_cast<uint64_t>(frames) * bits_;
        while (next_flip_ < end) {
            const uint64_t frame = next_flip_ / bits_, frame_end = (frame + 1) * bits_;
            Pattern pattern = untouched_;
            do {
                pattern ^= 1u << (next_flip_ - frame * bits_);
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
        if (spare_bits_ < bits_) {
            spare_ = random_.next();
            spare_bits_ = 64;
        }
        Pattern pattern = static_cast<Pattern>(spare_ & all_);
        spare_ >>= bits_;
        spare_bits_ -= bits_;
        return pattern;
    }
    unsigned bits_;
    Pattern all_;
    bool uniform_;
    Pattern untouched_;
    FlipGaps gaps_;
    random_streams::RandomBits random_;
    uint64_t next_flip_;  // bit index from the start of the next frame asked for
    uint64_t spare_ = 0;
    unsigned spare_bits_ = 0;
};

}  // namespace lab
