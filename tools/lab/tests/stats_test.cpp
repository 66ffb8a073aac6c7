// Interval arithmetic against published values and exact identities.
#include <gtest/gtest.h>
#include <math.h>

#include "exact.h"
#include "stats.h"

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

TEST(PerFrameVariance, FromTheSpreadOfTheFramesAndBoundsWhenErrorsAreFew) {
    // 1,000 frames with 4 wrong bits and 9,000 without: the mean per bit is
    // 0.05, the per-frame variance 16 * 0.1 * 0.9 * 10000 / 9999.
    lab::Interval spread = lab::per_frame_variance_interval(4000, 16000, 1000, 10000, 8, 0.05);
    double half = 1.959963984540054 * sqrt(16 * 0.1 * 0.9 * 10000.0 / 9999 / 10000) / 8;
    EXPECT_NEAR(spread.low, 0.05 - half, 1e-9);
    EXPECT_NEAR(spread.high, 0.05 + half, 1e-9);
    // The same bits spread one to a frame: a narrower interval.
    lab::Interval single = lab::per_frame_variance_interval(4000, 4000, 4000, 10000, 8, 0.05);
    EXPECT_LT(single.high - single.low, spread.high - spread.low);
    // No error: up to the frames' own upper limit.
    lab::Interval none = lab::per_frame_variance_interval(0, 0, 0, 1000, 8, 0.05);
    EXPECT_EQ(none.low, 0);
    EXPECT_DOUBLE_EQ(none.high, lab::clopper_pearson(0, 1000, 0.05).high);
    // Three error frames: rate between frames/8 and frames, at their limits.
    lab::Interval few = lab::per_frame_variance_interval(5, 11, 3, 1000, 8, 0.05);
    lab::Interval frames = lab::clopper_pearson(3, 1000, 0.05);
    EXPECT_DOUBLE_EQ(few.low, frames.low / 8);
    EXPECT_DOUBLE_EQ(few.high, frames.high);
}

TEST(Bonferroni, EachIntervalGetsItsShare) {
    EXPECT_DOUBLE_EQ(lab::per_interval_alpha(0.01, 81), 0.01 / 81);
    EXPECT_DOUBLE_EQ(lab::per_interval_alpha(0.01, 0), 0.01);
}

}  // namespace
