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

TEST(Bonferroni, EachIntervalGetsItsShare) {
    EXPECT_DOUBLE_EQ(lab::per_interval_alpha(0.01, 81), 0.01 / 81);
    EXPECT_DOUBLE_EQ(lab::per_interval_alpha(0.01, 0), 0.01);
}

}  // namespace
