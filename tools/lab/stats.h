// Confidence intervals for measured error rates: Clopper-Pearson for
// counts of frames (exact binomial tails), and for bit counts, whose
// errors within one frame are not independent, the per-frame variance.
// No point estimate is tested here: only whether an interval holds a value.
#pragma once
#include <stdint.h>

namespace lab {

struct Interval {
    double low, high;
    bool holds(double value) const { return value >= low && value <= high; }
};

// The regularized incomplete beta function I_x(a, b).
double incomplete_beta(double a, double b, double x);
// z such that Q(z) = upper_tail, for 0 < upper_tail < 1.
double normal_quantile_upper(double upper_tail);

// Two-sided interval of confidence 1 - alpha for a binomial proportion,
// `events` out of `trials` (trials > 0).
Interval clopper_pearson(uint64_t events, uint64_t trials, double alpha);

// Interval of confidence about 1 - alpha for the mean error per bit when
// each of `frames` frames carries `bits_per_frame` bits: `bit_errors` is
// the sum of the frames' error counts, `bit_error_squares` the sum of their
// squares, and `error_frames` the frames with any. From the per-frame
// variance (normal approximation) once there are enough error frames;
// with fewer, the always-true bounds error_frames / (frames * bits) <= rate
// <= error_frames / frames taken at their Clopper-Pearson ends.
enum : uint64_t { FEWEST_ERROR_FRAMES_FOR_VARIANCE = 10 };
Interval per_frame_variance_interval(uint64_t bit_errors, uint64_t bit_error_squares, uint64_t error_frames,
                                     uint64_t frames, unsigned bits_per_frame, double alpha);

// The confidence each of `intervals` intervals needs for all of them to
// hold together with confidence 1 - family_alpha (Bonferroni).
inline double per_interval_alpha(double family_alpha, unsigned intervals) {
    return intervals == 0 ? family_alpha : family_alpha / intervals;
}

}  // namespace lab
