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

#include <memory>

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
                                         double assumed_flip_factor = 1, double assumed_shift = 1) {
        lab::PointPlan plan = lab::point_plan(lab::channel_of(point), lab::Method::IMPORTANCE_SAMPLING, 21,
                                              lab::point_key(point));
        plan.decoders = decoders;
        for (lab::ImportanceBias& bias : plan.bias) {
            bias.assumed_flip *= assumed_flip_factor;
            bias.assumed_shift = assumed_shift;
        }
        lab::Budget budget;
        budget.max_word_errors = UINT64_MAX;
        budget.max_frames = frames;
        const lab::PointResult result = lab::run_point(*code, plan, budget, 2);
        const lab::PointFigures figures = lab::point_figures(point, tables, exact, *bounds);
        std::vector<lab::Row> rows;
        for (unsigned d = 0; d < lab::DECODER_COUNT; ++d)
            if (lab::measures(decoders, d))
                rows.push_back(lab::measured_row(figures, d, lab::Method::IMPORTANCE_SAMPLING, result, ALPHA));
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
        const lab::PointFigures figures = lab::point_figures(lab::awgn_point(ebn0_db), tables, exact, *bounds);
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
