// Confidence intervals for measured error rates: Clopper-Pearson for
// counts of frames (exact binomial tails), and for bit counts, whose
// errors within one frame are not independent, an interval built from
// the frames by their count of wrong bits.
// No point estimate is tested here: only whether an interval holds a value.
#pragma once
#include <stdint.h>

#include <functional>

#include "counters.h"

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

// Interval of confidence about 1 - alpha for the mean of a count per frame
// (wrong data bits) divided by its largest value `most`, from the frames
// by count (frames_by_count[0..most]). It is built around the most common
// count m: the mean is m plus the mean rise above m less the mean fall
// below it, each side at its share of alpha. A side with fewer than
// FEWEST_DEVIATING_FRAMES frames away from m takes the always-true bounds
// (frames away) x 1 <= side <= (frames away) x (its largest step) at the
// Clopper-Pearson ends of the frames away; a side with more, the score
// interval of its mean under variance <= mean x E[step^2] / E[step] (the
// variance of rare steps, as a Poisson count's, grows with their mean),
// which stays honest where few frames carry the steps. So the interval
// never shrinks to a point, even when every frame has the same count.
enum : uint64_t { FEWEST_DEVIATING_FRAMES = 10 };
Interval per_frame_count_interval(const uint64_t* frames_by_count, unsigned most, double alpha);

// Importance sampling: the estimate of the mean of value(outcome) under
// the true law, sum over frames of weight x value / frames, and its
// interval of confidence about 1 - alpha, worked out in logarithms (the
// weights and their squares may lie far below the smallest double). With
// FEWEST_DEVIATING_FRAMES frames of value above 0 or more, the normal
// interval from the spread of the weighted values (honest once many frames
// fail, which a law aimed at the failures gives); with fewer, or no spread,
// the always-true 0 <= mean <= (frames of value above 0, at their
// Clopper-Pearson upper end) x e^log_most_weight, the largest weight such a
// frame can have (+infinity where none is known: then up to 1). So the
// interval never shrinks to a point.
struct Estimate {
    double value;
    Interval interval;
};
Estimate weighted_estimate(const DecoderCounts& counts, const std::function<double(Outcome)>& value, double alpha,
                           double log_most_weight);

// The confidence each of `intervals` intervals needs for all of them to
// hold together with confidence 1 - family_alpha (Bonferroni).
inline double per_interval_alpha(double family_alpha, unsigned intervals) {
    return intervals == 0 ? family_alpha : family_alpha / intervals;
}

}  // namespace lab
