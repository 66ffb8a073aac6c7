// Importance sampling is unbiased where the truth is known: over the BSC
// at p = 1e-4 and 1e-5 every decoder's interval holds its exact value
// (word error rates near 5e-13), over AWGN with hard decisions too, and
// soft maximum likelihood lands between de Caen's bound and the union
// bound, which nearly meet at high Eb/N0. A weight worked out for another
// law than the one drawn from fails each of these. Fixed seeds; the
// intervals are at 1 - 1e-6 each (about 4.9 standard deviations), so a
// sound estimate misses one about once in 10^6 seeds, while a wrong weight
// is tens of standard deviations off.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <memory>
#include <string>

#include "block_queue.h"
#include "exact.h"
#include "importance.h"
#include "report.h"
#include "simulate.h"
#include "tables_fixture.h"

namespace {

constexpr double ALPHA = 1e-6;

struct Importance : LabTables {
    // The measured rows of the decoders asked for at one point.
    static std::vector<lab::Row> measure(const lab::Point& point, unsigned decoders, uint64_t frames,
                                         double assumed_flip_factor = 1, double assumed_shift = 1,
                                         uint64_t seed = 21, double alpha = ALPHA) {
        lab::PointPlan plan = lab::point_plan(*code, lab::channel_of(point), lab::Method::IMPORTANCE_SAMPLING, seed,
                                              lab::point_key(point));
        plan.decoders = decoders;
        for (lab::ImportanceBias& bias : plan.bias) {
            bias.assumed_flip *= assumed_flip_factor;
            bias.assumed_shift = assumed_shift;
        }
        lab::Budget budget;
        budget.max_word_errors = UINT64_MAX;
        budget.max_frames = frames;
        const lab::PointResult result = lab::run_point(*code, plan, budget, 1);
        const lab::PointFigures figures = lab::point_figures(point, *code, exact, *bounds);
        std::vector<lab::Row> rows;
        for (unsigned d = 0; d < lab::DECODER_COUNT; ++d)
            if (lab::measures(decoders, d))
                rows.push_back(lab::measured_row(figures, d, lab::Method::IMPORTANCE_SAMPLING, result, alpha));
        return rows;
    }
};

const unsigned HARD = 1u << lab::PROGRAM | 1u << lab::COMPLETE | 1u << lab::UNCODED;

TEST_F(Importance, OverTheBscEveryIntervalHoldsItsExactValue) {
    for (double p : {1e-4, 1e-5}) {
        for (const lab::Row& row : measure(lab::bsc_point(p), HARD, lab::BLOCK_FRAMES)) {
            const char* name = lab::DECODERS[row.decoder].name;
            EXPECT_TRUE(row.outside.empty()) << "p = " << p << ", " << name << ": " << row.outside[0];
            // Tight enough to say something: within 10 % at rates near 1e-13.
            EXPECT_LT(row.word.high - row.word.low, 0.1 * row.word_rate) << "p = " << p << ", " << name;
            EXPECT_GT(row.word_rate, 0);
        }
    }
    const lab::Row program = measure(lab::bsc_point(1e-5), 1u << lab::PROGRAM, lab::BLOCK_FRAMES)[0];
    EXPECT_LT(program.word_rate, 1e-12);  // 560 p^3 and a little
}

TEST_F(Importance, OverAwgnHardDecisionsHoldTheirExactValues) {
    for (const lab::Row& row : measure(lab::awgn_point(10), HARD, lab::BLOCK_FRAMES / 4))
        EXPECT_TRUE(row.outside.empty()) << lab::DECODERS[row.decoder].name << ": " << row.outside[0];
}

TEST_F(Importance, SoftMaximumLikelihoodLiesBetweenItsBounds) {
    for (double ebn0_db : {7.0, 10.0}) {
        const lab::PointFigures figures = lab::point_figures(lab::awgn_point(ebn0_db), *code, exact, *bounds);
        const lab::Row ml = measure(lab::awgn_point(ebn0_db), 1u << lab::MAXIMUM_LIKELIHOOD, lab::BLOCK_FRAMES / 4)[0];
        EXPECT_TRUE(ml.outside.empty()) << ebn0_db << " dB";
        EXPECT_GE(ml.word.high, figures.de_caen_word) << ebn0_db << " dB";
        EXPECT_LE(ml.word.low, figures.union_word) << ebn0_db << " dB";
        EXPECT_LT(ml.word.high - ml.word.low, 0.3 * ml.word_rate) << ebn0_db << " dB";
        // Chase-2 fails at least as often as maximum likelihood.
        const lab::Row chase = measure(lab::awgn_point(ebn0_db), 1u << lab::CHASE2, lab::BLOCK_FRAMES / 4)[0];
        EXPECT_TRUE(chase.outside.empty()) << ebn0_db << " dB";
        EXPECT_GT(chase.word.high, ml.word.low) << ebn0_db << " dB";
    }
}

// Over many seeds each interval misses its exact value about as often as
// its confidence says, wherever the weights fall: near p = 1, where the
// flips are drawn with the channel's own p and nearly every frame is alike
// (counted as by Monte Carlo); at 10^-60 and over AWGN at 22 dB, where the
// weights' squares lie far below the smallest double; at 10^-4. Intervals
// of 90 % each; a count of misses is failed beyond what a binomial of 10 %
// reaches once in 10^7, or, for the normal intervals of weighted frames,
// below what it falls to once in 10^7. And no interval is a point unless
// its exact value is that point.
TEST_F(Importance, IntervalsMissAsOftenAsTheirConfidenceSaysOverSeeds) {
    const double interval_alpha = 0.1;
    const unsigned seeds = 500;
    const unsigned most = binomial_upper_limit(seeds, interval_alpha, 1e-7);
    const int fewest = binomial_lower_limit(seeds, interval_alpha, 1e-7);
    struct Case {
        lab::Point point;
        bool weighted;
    };
    const Case cases[] = {{lab::bsc_point(0.8), false},
                          {lab::bsc_point(0.9999), false},
                          {lab::bsc_point(1e-60), true},
                          {lab::bsc_point(1e-4), true},
                          {lab::awgn_point(22), true}};
    for (const Case& c : cases) {
        const std::string where = lab::point_label(c.point);
        const lab::PointFigures figures = lab::point_figures(c.point, *code, exact, *bounds);
        std::map<std::string, unsigned> misses;
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            for (const lab::Row& row : measure(c.point, HARD, 4096, 1, 1, seed, interval_alpha)) {
                const char* name = lab::DECODERS[row.decoder].name;
                const lab::ExactRates& truth = figures.exact[row.decoder];
                const std::pair<const lab::Interval*, double> intervals[] = {{&row.word, truth.word},
                                                                             {&row.byte, truth.byte},
                                                                             {&row.bit, truth.bit},
                                                                             {&row.detected, truth.detected},
                                                                             {&row.miscorrected, truth.miscorrected}};
                for (const auto& [interval, value] : intervals)
                    EXPECT_TRUE(interval->high > interval->low || (interval->low == value && interval->high == value))
                        << where << ", " << name << ", seed " << seed << ": a point " << interval->low << " beside "
                        << value;
                for (const char* checked : {"word", "bit", "byte", "detected", "miscorrected"})
                    if (row.decoder == lab::PROGRAM || checked == std::string("word") || checked == std::string("bit"))
                        misses[std::string(name) + " " + checked] += 0;
                for (const std::string& miss : row.outside) ++misses[std::string(name) + " " + miss];
            }
        }
        for (const auto& [name, count] : misses) {
            EXPECT_LT(count, most) << where << ", " << name;
            if (c.weighted)
                EXPECT_GT(static_cast<int>(count), fewest) << where << ", " << name;
        }
    }
}

TEST_F(Importance, AWrongWeightFailsEachCheck) {
    // Flips drawn with p' but weighted as if with p' / 2. (Near p' the
    // weight hardly depends on it: p' is the likeliest for the flips seen.)
    for (const lab::Row& row : measure(lab::bsc_point(1e-5), HARD, lab::BLOCK_FRAMES, 0.5))
        EXPECT_FALSE(row.outside.empty()) << lab::DECODERS[row.decoder].name;
    // Noise moved all the way onto the boundary, weighted as if by half;
    // over AWGN the hard decisions' flips, as if drawn with p' / 2.
    for (const lab::Row& row : measure(lab::awgn_point(10), 1u << lab::MAXIMUM_LIKELIHOOD, lab::BLOCK_FRAMES / 4, 1, 0.5))
        EXPECT_FALSE(row.outside.empty()) << lab::DECODERS[row.decoder].name;
    for (const lab::Row& row : measure(lab::awgn_point(10), HARD, lab::BLOCK_FRAMES / 4, 0.5))
        EXPECT_FALSE(row.outside.empty()) << lab::DECODERS[row.decoder].name << " over AWGN";
}

}  // namespace

// Each code's laws, aimed by its own d and t: for the (3,1,3) repetition
// code t + 1 = 2 flips of 3, 3 positions for Chase-2, the one codeword for
// maximum likelihood; and the one bare bit never flipped by the law always
// (a law of p' = 1 weighs every frame alike: an interval with no width,
// whose end only rounding keeps on the exact rate). Every decoder's
// interval holds its reference with room on both sides.
TEST(ImportanceOfACode, AimedByItsDistanceAndNeverAtEveryBit) {
    codes::LinearCode repetition;
    ASSERT_TRUE(codes::named_code("repetition-3", repetition));
    const lab::LabCode code(repetition);
    const lab::Point point = lab::point_at_rate(lab::awgn_point(9), code.linear.rate());
    const lab::ChannelSetup channel = lab::channel_of(point, code.linear.rate());
    EXPECT_EQ(lab::failure_aim(code, lab::PROGRAM).weight, 2u);
    EXPECT_EQ(lab::failure_aim(code, lab::CHASE2).weight, 3u);
    EXPECT_EQ(code.aims.supports[lab::MAXIMUM_LIKELIHOOD], std::vector<uint32_t>{7});
    EXPECT_EQ(lab::default_bias(code, lab::PROGRAM, channel).flip, 0.5);  // 2/3, at most 1/2
    EXPECT_EQ(lab::default_bias(code, lab::UNCODED, channel).flip, 0.5);  // 1/1, at most 1/2

    lab::ExactTables exact;
    lab::enumerate_exact(code, code.decoders, exact);
    const lab::LinearCodeBounds bounds(code.linear);
    const lab::PointFigures figures = lab::point_figures(point, code, exact, bounds);
    const lab::PointPlan plan = lab::point_plan(code, channel, lab::Method::IMPORTANCE_SAMPLING, 3, 1);
    lab::Budget budget;
    budget.max_word_errors = UINT64_MAX;
    budget.max_frames = 2 * lab::BLOCK_FRAMES;
    const lab::PointResult result = lab::run_point(code, plan, budget, 2);
    for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
        const lab::Row row = lab::measured_row(figures, d, lab::Method::IMPORTANCE_SAMPLING, result, ALPHA);
        EXPECT_TRUE(row.outside.empty()) << lab::DECODERS[d].name << ": " << row.outside[0];
        if (!lab::has_exact(d)) continue;
        EXPECT_LT(row.word.low, figures.exact[d].word * (1 - 1e-3)) << lab::DECODERS[d].name;
        EXPECT_GT(row.word.high, figures.exact[d].word * (1 + 1e-3)) << lab::DECODERS[d].name;
    }
}
