// Interval arithmetic against published values and exact identities.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>

#include "channel.h"
#include "counters.h"
#include "exact.h"
#include "intervals.h"
#include "tools/common/random_streams.h"

namespace {

TEST(IncompleteBeta, Identities) {
    for (double x : {0.001, 0.2, 0.5, 0.77, 0.999}) {
        EXPECT_NEAR(lab::incomplete_beta(1, 1, x), x, 1e-14);
        EXPECT_NEAR(lab::incomplete_beta(3, 1, x), x * x * x, 1e-14);
        EXPECT_NEAR(lab::incomplete_beta(2.5, 7, x), 1 - lab::incomplete_beta(7, 2.5, 1 - x), 1e-13);
    }
    EXPECT_EQ(lab::incomplete_beta(4, 5, 0), 0);
    EXPECT_EQ(lab::incomplete_beta(4, 5, 1), 1);
}

TEST(NormalQuantile, PublishedValues) {
    EXPECT_NEAR(lab::normal_quantile_upper(0.5), 0.0, 1e-12);
    EXPECT_NEAR(lab::normal_quantile_upper(0.025), 1.959963984540054, 1e-9);
    EXPECT_NEAR(lab::normal_quantile_upper(0.005), 2.5758293035489, 1e-9);
    EXPECT_NEAR(lab::normal_quantile_upper(1e-10), 6.361340902404, 1e-8);
    EXPECT_NEAR(lab::normal_upper_tail(3), 1.3498980316301e-3, 1e-15);
}

TEST(ClopperPearson, PublishedValuesAndHugeFrameCounts) {
    struct Case {
        uint64_t events, trials;
        double alpha, low, high, tolerance;
    };
    const Case cases[] = {
        {0, 10, 0.05, 0.0, 1 - pow(0.025, 0.1), 1e-12},
        {10, 10, 0.05, pow(0.025, 0.1), 1.0, 1e-12},
        {50, 100, 0.05, 0.39832, 0.60168, 2e-5},
        {1, 1, 0.05, 0.025, 1.0, 1e-12},
        // Poisson limits for 1 and 100 events, far into the rare-event regime.
        {1, 10000000000ull, 0.05, 0.02531780798 / 1e10, 5.571643391 / 1e10, 1e-6 / 1e10},
        {100, 1000000000ull, 0.05, 81.36 / 1e9, 121.63 / 1e9, 0.01 / 1e9},
    };
    for (const Case& c : cases) {
        lab::Interval interval = lab::clopper_pearson(c.events, c.trials, c.alpha);
        EXPECT_NEAR(interval.low, c.low, c.tolerance) << c.events << " of " << c.trials;
        EXPECT_NEAR(interval.high, c.high, c.tolerance) << c.events << " of " << c.trials;
    }
}

// Frames by their count of wrong bits, 0 to 8.
struct Histogram {
    uint64_t frames[9];
};

TEST(PerFrameCountInterval, NeverAPointEvenWhenEveryFrameIsAlike) {
    for (unsigned count = 0; count <= 8; ++count) {
        Histogram alike{};
        alike.frames[count] = 65536;
        lab::Interval interval = lab::per_frame_count_interval(alike.frames, 8, 1e-3);
        EXPECT_TRUE(interval.holds(count / 8.0)) << count;
        EXPECT_GT(interval.high - interval.low, 0) << count;
        // A true rate a little off every frame's count, as near p = 1, is held.
        if (count > 0) EXPECT_LT(interval.low, count / 8.0 - 1e-5) << count;
        if (count < 8) EXPECT_GT(interval.high, count / 8.0 + 1e-5) << count;
    }
    Histogram none{};
    lab::Interval empty = lab::per_frame_count_interval(none.frames, 8, 0.05);
    EXPECT_EQ(empty.low, 0);
    EXPECT_EQ(empty.high, 1);
}

TEST(PerFrameCountInterval, ScoreEndsSolveTheirEquationAndMirrorsMirror) {
    // 9,000 frames right and 1,000 with 4 wrong bits: the mean rise is 0.4,
    // E[step^2] / E[step] = 4, and the ends of the rise nu solve
    // (0.4 - nu)^2 = z^2 4 nu / 10000, z the 97.5 % normal quantile.
    Histogram spread{{9000, 0, 0, 0, 1000}};
    lab::Interval interval = lab::per_frame_count_interval(spread.frames, 8, 0.05);
    const double z = 1.959963984540054;
    for (double rise : {8 * interval.low, 8 * interval.high})
        EXPECT_NEAR((0.4 - rise) * (0.4 - rise), z * z * 4 * rise / 10000, 1e-12) << rise;
    EXPECT_LT(8 * interval.low, 0.4);
    EXPECT_GT(8 * interval.high, 0.4);

    // Counts k and 8 - k swapped: the interval of 1 - rate.
    const Histogram cases[] = {spread, {{5, 0, 3, 0, 0, 0, 0, 40, 65000}}, {{100, 200, 300, 400, 500, 400, 300, 200, 9}}};
    for (const Histogram& histogram : cases) {
        Histogram mirrored{};
        for (unsigned k = 0; k <= 8; ++k) mirrored.frames[8 - k] = histogram.frames[k];
        lab::Interval direct = lab::per_frame_count_interval(histogram.frames, 8, 0.01);
        lab::Interval mirror = lab::per_frame_count_interval(mirrored.frames, 8, 0.01);
        EXPECT_NEAR(direct.low, 1 - mirror.high, 1e-12);
        EXPECT_NEAR(direct.high, 1 - mirror.low, 1e-12);
    }
}

TEST(PerFrameCountInterval, FewFramesAwayTakeTheAlwaysTrueBounds) {
    // Three frames of 1,000 with wrong bits: the rate lies between their
    // share / 8 and their share, taken at the Clopper-Pearson ends.
    Histogram few{{997, 0, 2, 0, 0, 1}};
    lab::Interval interval = lab::per_frame_count_interval(few.frames, 8, 0.05);
    lab::Interval frames = lab::clopper_pearson(3, 1000, 0.05);
    EXPECT_DOUBLE_EQ(interval.low, frames.low / 8);
    EXPECT_DOUBLE_EQ(interval.high, frames.high);
}

// Weights whose squares lie far below the smallest double, summed in
// logarithms, block by block and merged, against the same sums in long
// double, whose range holds the squares; and the weighted interval against
// the normal one worked out there.
TEST(WeightedEstimate, LogarithmicSumsMatchLongDouble) {
    static_assert(LDBL_MIN_10_EXP < -800, "long double holds the squares of weights near 1e-200");
    const unsigned failed = lab::outcome_index(3, true, false), right = lab::outcome_index(0, false, false);
    random_streams::RandomBits random(3, 1, 4, 1);
    lab::DecoderCounts merged;
    long double sum = 0, squares = 0;
    uint64_t frames = 0;
    for (unsigned block = 0; block < 4; ++block) {
        lab::DecoderCounts counts;
        for (unsigned k = 0; k < 5000; ++k) {
            const double log_weight = -575.0 + 115.0 * random.uniform_open_closed();  // 1e-250 to 1e-200
            const uint64_t same = 1 + random.below(3);                             // frames of that weight
            counts.count(failed, same, log_weight);
            sum += same * expl(log_weight);
            squares += same * expl(2.0L * log_weight);
            frames += same;
        }
        counts.count(right, 20000, 0.0);  // weight 1, value 0
        frames += 20000;
        merged.add(counts);
    }
    EXPECT_NEAR(merged.log_weight_by_outcome[failed], static_cast<double>(logl(sum)), 1e-12 * 500);
    EXPECT_NEAR(merged.log_weight_squares_by_outcome[failed], static_cast<double>(logl(squares)), 1e-12 * 1000);
    EXPECT_EQ(exp(merged.log_weight_squares_by_outcome[failed]), 0);  // beyond the doubles

    const double alpha = 1e-3;
    const lab::Estimate estimate =
        lab::weighted_estimate(merged, [](lab::Outcome o) { return o.word_error ? 1.0 : 0.0; }, alpha, INFINITY);
    const long double n = frames, mean = sum / n;
    const long double half_width =
        lab::normal_quantile_upper(alpha / 2) * sqrtl((squares - sum * mean) / (n - 1) / n);
    EXPECT_NEAR(estimate.value / static_cast<double>(mean), 1, 1e-12);
    EXPECT_NEAR(estimate.interval.low / static_cast<double>(mean - half_width), 1, 1e-10);
    EXPECT_NEAR(estimate.interval.high / static_cast<double>(mean + half_width), 1, 1e-10);
}

// Where the frames' spread says nothing (no frame fails, fewer than ten
// do, every failing frame has the same weight), the interval is the
// always-true one from 0 to the failing frames' Clopper-Pearson share of
// the largest weight one can have: never a point.
TEST(WeightedEstimate, FewFailingFramesTakeTheAlwaysTrueBound) {
    const unsigned failed = lab::outcome_index(8, true, false), right = lab::outcome_index(0, false, false);
    auto word = [](lab::Outcome o) { return o.word_error ? 1.0 : 0.0; };
    struct Case {
        const char* name;
        uint64_t failing;
        double log_weight, log_most_weight;  // of the failing frames
    };
    const Case cases[] = {
        {"none fails", 0, 0, log(1e-9)},
        {"nine fail", 9, log(1e-12), log(1e-9)},
        {"no bound known", 3, log(1e-12), INFINITY},
        {"none fails, weights beyond the doubles", 0, 0, -1000},
    };
    for (const Case& c : cases) {
        lab::DecoderCounts counts;
        counts.count(right, 65536 - c.failing, 0.0);
        if (c.failing > 0) counts.count(failed, c.failing, c.log_weight);
        const lab::Estimate estimate = lab::weighted_estimate(counts, word, 1e-3, c.log_most_weight);
        const double bound = fmin(1.0, lab::clopper_pearson(c.failing, 65536, 1e-3).high * exp(c.log_most_weight));
        EXPECT_EQ(estimate.interval.low, 0) << c.name;
        EXPECT_NEAR(estimate.interval.high, bound, 1e-13 * bound) << c.name;
        EXPECT_GE(estimate.interval.high, estimate.value) << c.name;
        if (c.log_most_weight > -700) EXPECT_GT(estimate.interval.high, 0) << c.name;
    }
    // Every one of a few thousand frames failing with one weight: no spread.
    lab::DecoderCounts alike;
    alike.count(failed, 4096, log(1e-20));
    const lab::Estimate estimate = lab::weighted_estimate(alike, word, 1e-3, log(1e-20));
    EXPECT_EQ(estimate.interval.low, 0);
    EXPECT_NEAR(estimate.interval.high, 1e-20, 1e-33);
}

TEST(Bonferroni, EachIntervalGetsItsShare) {
    EXPECT_DOUBLE_EQ(lab::per_interval_alpha(0.01, 81), 0.01 / 81);
    EXPECT_DOUBLE_EQ(lab::per_interval_alpha(0.01, 0), 0.01);
}

}  // namespace
