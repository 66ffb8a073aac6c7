// Interval arithmetic; see stats.h.
#include "stats.h"

#include <math.h>

#include "exact.h"

namespace lab {

namespace {

// Continued fraction of the incomplete beta function (modified Lentz),
// which converges fast for x < (a + 1) / (a + b + 2).
double beta_continued_fraction(double a, double b, double x) {
    // `tiny` stands in for a `c` or `d` that comes out near zero and would otherwise be divided
    // by. `epsilon` is smaller than the gap between 1 and its nearest double, so the loop ends
    // once a factor rounds to exactly 1, or at the cap on `m`.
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
    // f(low) stays below target and f(high) at or above it. The loop ends early once no double
    // lies between the two; 200 halvings resolve roots far below any rate measured here.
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
    // At big = 1e10 lgamma is about 2.2e11, where neighbouring doubles are 3e-5 apart, so a plain
    // difference would lose most of its digits.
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
    // The fraction is used on the side where it converges fast; the other side goes through I_x(a,
    // b) = 1 - I_(1-x)(b, a). For a = 1, b = 3 the switch is at 1/3, so x = 0.5 takes the second
    // form: front = 3/16, fraction 2, result 1 - 0.125 = 0.875.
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

// No events leave the low end at 0 and all events leave the high end at 1, since the beta function
// would get a zero parameter there. For 0 of 10 at alpha = 0.05, the high end solves 1 - (1 -
// x)^10 = 0.975, about 0.31.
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

Interval per_frame_variance_interval(uint64_t bit_errors, uint64_t bit_error_squares, uint64_t error_frames,
                                     uint64_t frames, unsigned bits_per_frame, double alpha) {
    if (error_frames < FEWEST_ERROR_FRAMES_FOR_VARIANCE || frames < 2) {
        Interval frame_rate = clopper_pearson(error_frames, frames, alpha);
        return {frame_rate.low / bits_per_frame, frame_rate.high};
    }
    double n = static_cast<double>(frames);
    double sum = static_cast<double>(bit_errors), squares = static_cast<double>(bit_error_squares);
    double mean = sum / n;
    double variance = (squares - sum * mean) / (n - 1.0);
    if (variance < 0) variance = 0;
    double half_width = normal_quantile_upper(alpha / 2) * sqrt(variance / n);
    Interval interval{(mean - half_width) / bits_per_frame, (mean + half_width) / bits_per_frame};
    if (interval.low < 0) interval.low = 0;
    if (interval.high > 1) interval.high = 1;
    return interval;
}

}  // namespace lab
