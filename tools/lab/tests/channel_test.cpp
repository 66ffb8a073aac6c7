// The channel's sampling: reproducible streams, gaps of the right law, and
// normal noise whose tails give the flip probabilities Q(x).
#include <gtest/gtest.h>
#include <math.h>

#include "bsc_channel.h"
#include "channel.h"
#include "exact.h"
#include "intervals.h"
#include "noise_samplers.h"
#include "tools/common/random_streams.h"

namespace {

// Samples drawn from fixed keys are compared with exact laws, so each statistical check gives the
// same verdict on every run. Each test builds its own RandomBits and hands it to the sampler,
// FlipGaps or NormalNoise, for every draw. Event counts pass when a Clopper-Pearson interval holds
// the exact probability, and sums pass when their mean lies within a few standard errors.
TEST(RandomBits, EachKeyHasItsOwnReproducibleStream) {
    auto first = [](uint64_t seed, uint64_t point, uint64_t block, uint64_t stream) {
        random_streams::RandomBits random(seed, point, block, stream);
        return random.next();
    };
    EXPECT_EQ(first(1, 2, 3, 4), first(1, 2, 3, 4));
    // One part of the key changes at a time, so a part left out of the seeding would show as an
    // equal first draw.
    EXPECT_NE(first(1, 2, 3, 4), first(2, 2, 3, 4));
    EXPECT_NE(first(1, 2, 3, 4), first(1, 3, 3, 4));
    EXPECT_NE(first(1, 2, 3, 4), first(1, 2, 4, 4));
    EXPECT_NE(first(1, 2, 3, 4), first(1, 2, 3, 5));
    random_streams::RandomBits random(0, 0, 0, 0);
    for (int k = 0; k < 100000; ++k) {
        double u = random.uniform_open_closed();
        ASSERT_GT(u, 0.0);
        ASSERT_LE(u, 1.0);
    }
}

TEST(FlipGaps, NoFlipsAtZeroEveryBitAtOne) {
    random_streams::RandomBits random(1, 0, 0, 0);
    EXPECT_EQ(lab::FlipGaps(0.0).next(random), lab::FlipGaps::NEVER);
    EXPECT_EQ(lab::FlipGaps(1.0).next(random), 0u);
    // The mean gap is about 1e300, far past the 1.8e19 a uint64_t can count, so the answer must be
    // NEVER.
    EXPECT_EQ(lab::FlipGaps(1e-300).next(random), lab::FlipGaps::NEVER);  // beyond any run
}

// The gap before each flip is geometric: P(gap = g) = p (1 - p)^g.
TEST(FlipGaps, GapsAreGeometric) {
    for (double p : {0.5, 0.1, 1e-3}) {
        lab::FlipGaps gaps(p);
        random_streams::RandomBits random(7, 0, 0, 0);
        const uint64_t draws = 400000;
        uint64_t at_zero = 0, at_one = 0;
        double sum = 0;
        for (uint64_t k = 0; k < draws; ++k) {
            uint64_t gap = gaps.next(random);
            at_zero += gap == 0;
            at_one += gap == 1;
            sum += static_cast<double>(gap);
        }
        const double alpha = 1e-4;
        EXPECT_TRUE(lab::clopper_pearson(at_zero, draws, alpha).holds(p)) << p;
        EXPECT_TRUE(lab::clopper_pearson(at_one, draws, alpha).holds(p * (1 - p))) << p;
        // At p = 0.1 the mean is 9 and sd 9.49, so 400000 draws allow an error of about 0.068.
        double mean = (1 - p) / p, sd = sqrt(1 - p) / p;
        EXPECT_NEAR(sum / draws, mean, 4.5 * sd / sqrt(static_cast<double>(draws))) << p;
    }
}

TEST(NormalNoise, MomentsAndTailsAreTheNormalLaws) {
    lab::NormalNoise noise;
    random_streams::RandomBits random(3, 0, 0, 0);
    const double limits[] = {0.25, 1.0, 2.0, 3.0, 3.4426, 3.7, 4.2};
    const int cases = sizeof limits / sizeof limits[0];
    uint64_t below[cases] = {}, above[cases] = {};
    // Enough for the farthest limit: beyond 4.2 about 267 samples are expected on each side.
    const uint64_t samples = 20000000;
    double sum = 0, squares = 0;
    for (uint64_t k = 0; k < samples; ++k) {
        double x = noise.next(random);
        sum += x;
        squares += x * x;
        for (int c = 0; c < cases; ++c) {
            below[c] += x < -limits[c];
            above[c] += x > limits[c];
        }
    }
    EXPECT_NEAR(sum / samples, 0.0, 5 / sqrt(static_cast<double>(samples)));
    // The square of a standard normal has variance 2, hence the 2.0 under the root.
    EXPECT_NEAR(squares / samples, 1.0, 5 * sqrt(2.0 / samples));
    // The 14 intervals share a total of 1e-3, a split that holds although their counts come from
    // the same samples.
    const double alpha = 1e-3 / (2 * cases);
    for (int c = 0; c < cases; ++c) {
        double tail = lab::normal_upper_tail(limits[c]);
        EXPECT_TRUE(lab::clopper_pearson(below[c], samples, alpha).holds(tail)) << "below -" << limits[c];
        EXPECT_TRUE(lab::clopper_pearson(above[c], samples, alpha).holds(tail)) << "above " << limits[c];
    }
}

}  // namespace
