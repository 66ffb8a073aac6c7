// Interval arithmetic; see intervals.h.
#include "intervals.h"

#include <math.h>

#include <algorithm>

#include "bounds.h"
#include "channel.h"

namespace lab {

namespace {

// Continued fraction of the incomplete beta function (modified Lentz),
// which converges fast for x < (a + 1) / (a + b + 2).
double beta_continued_fraction(double a, double b, double x) {
    const double tiny = 1e-300, epsilon = 1e-16;
    double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
    if (fabs(d) < tiny) d = tiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m < 100000; ++m) {
        double m2 = 2.0 * m;
        double step = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
        d = 1.0 + step * d;
        if (fabs(d) < tiny) d = tiny;
        c = 1.0 + step / c;
        if (fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        h *= d * c;
        step = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
        d = 1.0 + step * d;
        if (fabs(d) < tiny) d = tiny;
        c = 1.0 + step / c;
        if (fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        double change = d * c;
        h *= change;
        if (fabs(change - 1.0) < epsilon) break;
    }
    return h;
}

// The x in [0, 1] at which the rising function f reaches target.
template <typename Function>
double solve_rising(Function f, double target) {
    double low = 0.0, high = 1.0;
    for (int k = 0; k < 200; ++k) {
        double middle = 0.5 * (low + high);
        if (middle == low || middle == high) break;
        if (f(middle) < target) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

// lgamma(big + small) - lgamma(big), without the cancellation of two huge
// logarithms when big is large (Stirling's series for both).
double log_gamma_ratio(double big, double small) {
    if (big < 1e6) return lgamma(big + small) - lgamma(big);
    auto correction = [](double z) { return 1.0 / (12 * z) - 1.0 / (360 * z * z * z); };
    return (big - 0.5) * log1p(small / big) + small * log(big + small) - small + correction(big + small) -
           correction(big);
}

}  // namespace

double incomplete_beta(double a, double b, double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    double big = a > b ? a : b, small = a > b ? b : a;
    double log_front = log_gamma_ratio(big, small) - lgamma(small) + a * log(x) + b * log1p(-x);
    double front = exp(log_front);
    if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_continued_fraction(a, b, x) / a;
    return 1.0 - front * beta_continued_fraction(b, a, 1.0 - x) / b;
}

double normal_quantile_upper(double upper_tail) {
    // Q falls from 1/2 at 0; bisect on a range that holds every double tail.
    double low = -40.0, high = 40.0;
    for (int k = 0; k < 200; ++k) {
        double middle = 0.5 * (low + high);
        if (normal_upper_tail(middle) > upper_tail) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

Interval clopper_pearson(uint64_t events, uint64_t trials, double alpha) {
    double k = static_cast<double>(events), n = static_cast<double>(trials);
    Interval interval{0.0, 1.0};
    // Lower end: P(X >= k | x) = I_x(k, n - k + 1) = alpha / 2.
    if (events > 0)
        interval.low = solve_rising([&](double x) { return incomplete_beta(k, n - k + 1.0, x); }, alpha / 2);
    // Upper end: P(X <= k | x) = 1 - I_x(k + 1, n - k) = alpha / 2.
    if (events < trials)
        interval.high = solve_rising([&](double x) { return incomplete_beta(k + 1.0, n - k, x); }, 1.0 - alpha / 2);
    return interval;
}

namespace {

// The mean of one side's step away from the mode: (count - mode) above it
// or (mode - count) below it, 0 for the frames on the other side.
Interval side_of_mode(const uint64_t* frames_by_count, unsigned most, unsigned mode, bool above, uint64_t frames,
                      double alpha) {
    const unsigned largest_step = above ? most - mode : mode;
    uint64_t away = 0;
    double steps = 0, squares = 0;
    for (unsigned count = 0; count <= most; ++count) {
        const unsigned step = above ? (count > mode ? count - mode : 0) : (count < mode ? mode - count : 0);
        if (step == 0) continue;
        const double n = static_cast<double>(frames_by_count[count]);
        away += frames_by_count[count];
        steps += step * n;
        squares += static_cast<double>(step) * step * n;
    }
    if (away < FEWEST_DEVIATING_FRAMES) {
        Interval frames_away = clopper_pearson(away, frames, alpha);
        return {frames_away.low, frames_away.high * largest_step};
    }
    const double n = static_cast<double>(frames), mean = steps / n, spread = squares / steps;
    const double z = normal_quantile_upper(alpha / 2);
    const double centre = mean + z * z * spread / (2 * n);
    const double half_width = z * sqrt(spread * mean / n + z * z * spread * spread / (4 * n * n));
    return {std::max(0.0, centre - half_width), std::min<double>(largest_step, centre + half_width)};
}

}  // namespace

Interval per_frame_count_interval(const uint64_t* frames_by_count, unsigned most, double alpha) {
    uint64_t frames = 0;
    unsigned mode = 0;
    for (unsigned count = 0; count <= most; ++count) {
        frames += frames_by_count[count];
        if (frames_by_count[count] > frames_by_count[mode]) mode = count;
    }
    if (frames == 0) return {0.0, 1.0};
    const bool rises = mode < most, falls = mode > 0;
    const double side_alpha = alpha / ((rises ? 1 : 0) + (falls ? 1 : 0));
    const Interval above = rises ? side_of_mode(frames_by_count, most, mode, true, frames, side_alpha) : Interval{0, 0};
    const Interval below = falls ? side_of_mode(frames_by_count, most, mode, false, frames, side_alpha) : Interval{0, 0};
    const double low = (mode + above.low - below.high) / most, high = (mode + above.high - below.low) / most;
    return {std::max(0.0, low), std::min(1.0, high)};
}

Estimate weighted_estimate(const DecoderCounts& counts, const std::function<double(Outcome)>& value, double alpha,
                           double log_most_weight) {
    const uint64_t frames = counts.frames();
    if (frames < 2) return {0.0, {0.0, 1.0}};
    double log_sum_of_values = -INFINITY, log_sum_of_squares = -INFINITY;
    uint64_t valued = 0;  // frames of value above 0
    for (unsigned k = 0; k < OUTCOMES; ++k) {
        const double v = value(outcome_at(k));
        if (v == 0 || counts.frames_by_outcome[k] == 0) continue;
        valued += counts.frames_by_outcome[k];
        log_sum_of_values = log_sum(log_sum_of_values, log(v) + counts.log_weight_by_outcome[k]);
        log_sum_of_squares = log_sum(log_sum_of_squares, 2 * log(v) + counts.log_weight_squares_by_outcome[k]);
    }
    const double n = static_cast<double>(frames), log_mean = log_sum_of_values - log(n);
    // The mean's variance, (squares - sum^2 / n) / ((n - 1) n), and z times
    // its root; none where the two differ by no more than their rounding.
    const double log_square_of_sum = 2 * log_sum_of_values - log(n);
    double log_half_width = -INFINITY;
    if (log_sum_of_squares - log_square_of_sum > 1e-9) {
        const double log_variance = log_sum_of_squares + log1p(-exp(log_square_of_sum - log_sum_of_squares)) -
                                    log(n - 1) - log(n);
        log_half_width = log(normal_quantile_upper(alpha / 2)) + 0.5 * log_variance;
    }
    if (valued < FEWEST_DEVIATING_FRAMES || log_half_width == -INFINITY) {
        const double share_high = clopper_pearson(valued, frames, alpha).high;
        return {exp(log_mean), {0.0, fmin(1.0, exp(log(share_high) + log_most_weight))}};
    }
    const double low =
        log_half_width < log_mean ? exp(log_mean + log1p(-exp(log_half_width - log_mean))) : 0.0;
    return {exp(log_mean), {low, fmin(1.0, exp(log_sum(log_mean, log_half_width)))}};
}

}  // namespace lab
