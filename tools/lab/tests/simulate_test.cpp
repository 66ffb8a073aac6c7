// The measurement: the chain that skips clean frames against the one that
// decodes every frame, counts that do not depend on the number of threads,
// the stopping rule, intervals that miss as often as they say, and the
// check that holds for the true chain and fails for a broken channel or
// decoder.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <memory>

#include "CODE/code.h"
#include "block_queue.h"
#include "code_tables.h"
#include "exact.h"
#include "report.h"
#include "simulate.h"
#include "tables_fixture.h"

namespace {

struct Measurement : LabTables {
    static lab::PointPlan plan(const lab::ChannelSetup& channel, uint64_t seed = 5, uint64_t key = 11,
                               lab::Method method = lab::Method::MONTE_CARLO) {
        return lab::point_plan(*code, channel, method, seed, key);
    }
    // The rates whose interval misses their reference, over a point's rows.
    static std::vector<std::string> misses(const lab::Point& point, const lab::LabCode& used,
                                           const lab::ChannelSetup& channel, const lab::Budget& budget) {
        const lab::PointPlan measured = plan(channel);
        lab::PointResult result = lab::run_point(used, measured, budget, 4);
        const lab::PointFigures figures = lab::point_figures(point, *code, exact, *bounds);
        const double alpha = 0.01 / lab::checked_intervals_at(point.kind);
        std::vector<std::string> names;
        for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
            if (!lab::measures(measured.decoders, d)) continue;
            for (const std::string& name : lab::measured_row(figures, d, measured.method, result, alpha).outside)
                names.push_back(std::string(lab::DECODERS[d].name) + " " + name);
        }
        return names;
    }
};

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(Measurement, FastDecoderEqualsDecodebyteAndABrokenOneIsCaught) {
    EXPECT_EQ(lab::first_disagreement(tables, [](uint16_t word) { return DECODEBYTE(word); }), -1);
    static lab::CodeTables broken;
    broken = tables;
    broken.program_correction[0x97] ^= 0x0100;  // one two-bit pattern mended wrong
    int32_t word = lab::first_disagreement(broken, [](uint16_t w) { return DECODEBYTE(w); });
    ASSERT_GE(word, 0);
    EXPECT_EQ(lab::syndrome_of(tables, static_cast<uint16_t>(word)), 0x97);
}

// Over the BSC the chain that decodes only the frames a flip reaches
// counts exactly what the chain that decodes every frame, its data byte
// drawn and its word through each decoder, counts over the same streams:
// at p where most frames are clean, at 1/2 (every pattern drawn whole),
// above 1/2 (the bits kept drawn) and at the ends, in whole and cut blocks.
TEST_F(Measurement, SkippingCleanFramesCountsWhatEveryFrameCounts) {
    for (double p : {0.0, 1e-4, 1e-3, 0.02, 0.3, 0.5, 0.7, 0.999, 1.0}) {
        for (uint32_t frames : {static_cast<uint32_t>(lab::BLOCK_FRAMES), 1000u}) {
            const lab::PointPlan bsc = plan(lab::bsc_setup(p), 3, 17);
            for (uint64_t block : {0u, 7u}) {
                lab::PointCounts skipping, every;
                ASSERT_TRUE(lab::run_block(*code, bsc, block, frames, skipping));
                ASSERT_TRUE(lab::run_frames_one_by_one(*code, bsc, block, frames, every));
                EXPECT_TRUE(skipping == every) << "p = " << p << ", " << frames << " frames, block " << block;
                EXPECT_EQ(skipping.decoder[lab::PROGRAM].frames(), frames);
            }
        }
    }
    // The comparison can fail: one outcome of one pattern of two flips
    // told wrong to the skipping chain.
    lab::LabCode wrong(program_code(), tables);
    wrong.outcome_of_pattern[lab::PROGRAM][0x0081] = wrong.outcome_of_pattern[lab::PROGRAM][0x0007];
    const lab::PointPlan bsc = plan(lab::bsc_setup(0.02), 3, 17);
    lab::PointCounts skipping, every;
    ASSERT_TRUE(lab::run_block(wrong, bsc, 0, lab::BLOCK_FRAMES, skipping));
    ASSERT_TRUE(lab::run_frames_one_by_one(wrong, bsc, 0, lab::BLOCK_FRAMES, every));
    EXPECT_FALSE(skipping == every);
}

// Two blocks or more at each point (the second of 1,000 frames where a
// block is dear), so that their order counts.
TEST_F(Measurement, CountsAreTheSameForAnyNumberOfThreads) {
    struct Case {
        lab::ChannelSetup channel;
        lab::Method method;
        uint64_t max_word_errors, max_frames;
        unsigned decoders;  // 0: every one measured there
    };
    const unsigned program_and_ml = 1u << lab::PROGRAM | 1u << lab::MAXIMUM_LIKELIHOOD;
    const Case cases[] = {
        {lab::bsc_setup(0.02), lab::Method::MONTE_CARLO, 400, 10000000000ull, 0},
        // Hundreds of blocks of microseconds: threads take them in runs, and
        // the point stops inside one.
        {lab::bsc_setup(1e-3), lab::Method::MONTE_CARLO, 20, 10000000000ull, 0},
        {lab::awgn_setup(3.0), lab::Method::MONTE_CARLO, 100000, lab::BLOCK_FRAMES + 1000, program_and_ml},
        {lab::bsc_setup(1e-4), lab::Method::IMPORTANCE_SAMPLING, 100000, 3 * lab::BLOCK_FRAMES, 0},
        {lab::awgn_setup(7.0), lab::Method::IMPORTANCE_SAMPLING, 100000, lab::BLOCK_FRAMES + 1000, 1u << lab::CHASE2},
    };
    for (const Case& c : cases) {
        lab::Budget budget;
        budget.max_word_errors = c.max_word_errors;
        budget.max_frames = c.max_frames;
        auto run = [&](uint64_t seed, uint64_t key, unsigned threads) {
            lab::PointPlan measured = plan(c.channel, seed, key, c.method);
            if (c.decoders != 0) measured.decoders = c.decoders;
            return lab::run_point(*code, measured, budget, threads).counts;
        };
        const lab::PointCounts one = run(9, 3, 1);
        EXPECT_GE(one.frames, lab::BLOCK_FRAMES + 1000u);
        for (unsigned threads : {2u, 3u, 16u}) EXPECT_TRUE(run(9, 3, threads) == one) << threads << " threads";
        EXPECT_FALSE(run(10, 3, 2) == one) << "another seed";
        EXPECT_FALSE(run(9, 4, 2) == one) << "another point";
    }
}

TEST_F(Measurement, StopsWhenEveryDecoderHasItsErrorsOrAtTheCaps) {
    lab::Budget budget;
    budget.max_word_errors = 1;
    lab::PointResult quick = lab::run_point(*code, plan(lab::bsc_setup(0.2)), budget, 8);
    EXPECT_EQ(quick.counts.frames, lab::BLOCK_FRAMES);
    EXPECT_EQ(quick.stop, lab::StopReason::WORD_ERRORS);

    // The rarest decoder decides: at p = 0.02 the complete decoder needs
    // more frames than the program's for 300 word errors.
    budget.max_word_errors = 300;
    lab::PointResult rarest = lab::run_point(*code, plan(lab::bsc_setup(0.02)), budget, 3);
    EXPECT_EQ(rarest.stop, lab::StopReason::WORD_ERRORS);
    for (unsigned d : {lab::PROGRAM, lab::COMPLETE, lab::UNCODED})
        EXPECT_GE(rarest.counts.decoder[d].word_errors(), 300u) << lab::DECODERS[d].name;
    lab::PointCounts less;
    for (uint64_t block = 0; block + 1 < rarest.counts.frames / lab::BLOCK_FRAMES; ++block) {
        lab::PointCounts one_block;
        lab::run_block(*code, plan(lab::bsc_setup(0.02)), block, lab::BLOCK_FRAMES, one_block);
        less.add(one_block);
    }
    EXPECT_LT(less.decoder[lab::COMPLETE].word_errors(), 300u) << "a block too many";

    budget.max_word_errors = 1000000;
    budget.max_frames = 3 * lab::BLOCK_FRAMES + 17;
    lab::PointResult capped = lab::run_point(*code, plan(lab::bsc_setup(1e-3)), budget, 3);
    EXPECT_EQ(capped.counts.frames, budget.max_frames);
    EXPECT_EQ(capped.stop, lab::StopReason::FRAME_CAP);
    EXPECT_TRUE(capped.censored());

    // A time cap every machine reaches with its first blocks, whatever its
    // speed, and a frame cap none reaches before it: at p = 0 a block is a
    // fraction of a microsecond.
    budget.max_frames = 1ull << 62;
    budget.max_seconds = 1e-9;
    for (unsigned threads : {1u, 2u}) {
        lab::PointResult timed = lab::run_point(*code, plan(lab::bsc_setup(0.0)), budget, threads);
        EXPECT_EQ(timed.stop, lab::StopReason::TIME_CAP);
        EXPECT_EQ(timed.counts.decoder[lab::PROGRAM].word_errors(), 0u);
        EXPECT_GE(timed.counts.frames, lab::BLOCK_FRAMES);
        EXPECT_EQ(timed.counts.frames % lab::BLOCK_FRAMES, 0u);
    }
}

TEST(BlocksLikelyNeeded, OneFirstThenByTheRarestDecodersRate) {
    lab::Budget budget;
    budget.max_word_errors = 100;
    const unsigned program_and_ml = 1u << lab::PROGRAM | 1u << lab::MAXIMUM_LIKELIHOOD;
    struct Case {
        uint64_t program_errors, ml_errors, merged, needed;
    };
    const Case cases[] = {
        {0, 0, 0, 1},        // before the first block: that one alone
        {100, 100, 1, 1},    // done: the stopping rule ends the point
        {0, 0, 3, 3},        // none yet: as many again
        {50, 100, 1, 1},     // half way in one block: one more
        {25, 100, 2, 6},     // 75 more at 12.5 a block
        {100, 1, 4, 396},    // the rarest decides
        {99, 99, 10, 1},     // a fraction of a block: rounded up
        {100, 3, 1, 33},
    };
    for (const Case& c : cases) {
        uint64_t word_errors[lab::DECODER_COUNT] = {};
        word_errors[lab::PROGRAM] = c.program_errors;
        word_errors[lab::MAXIMUM_LIKELIHOOD] = c.ml_errors;
        word_errors[lab::COMPLETE] = 0;  // not measured: no say
        EXPECT_EQ(lab::blocks_likely_needed(word_errors, program_and_ml, c.merged, budget), c.needed)
            << c.program_errors << " " << c.ml_errors << " after " << c.merged;
    }
    // More word errors wanted than a block has frames: that many blocks at
    // least, from the first on.
    budget.max_word_errors = 3 * lab::BLOCK_FRAMES + 1;
    uint64_t none[lab::DECODER_COUNT] = {};
    EXPECT_EQ(lab::blocks_likely_needed(none, program_and_ml, 0, budget), 4u);
    uint64_t most[lab::DECODER_COUNT] = {};
    most[lab::PROGRAM] = most[lab::MAXIMUM_LIKELIHOOD] = 2 * lab::BLOCK_FRAMES;
    EXPECT_EQ(lab::blocks_likely_needed(most, program_and_ml, 2, budget), 2u);
    budget.max_word_errors = UINT64_MAX;  // never: every block
    EXPECT_GE(lab::blocks_likely_needed(none, program_and_ml, 0, budget), uint64_t{1} << 40);
}

TEST_F(Measurement, EveryBitFlippedAtPOne) {
    lab::PointCounts counts;
    ASSERT_TRUE(lab::run_block(*code, plan(lab::bsc_setup(1.0)), 0, 1000, counts));
    EXPECT_EQ(counts.frames, 1000u);
    EXPECT_EQ(counts.decoder[lab::PROGRAM].detected(), 1000u);  // FFFFh is never listed
    EXPECT_EQ(counts.decoder[lab::PROGRAM].bit_errors(), 8000u);
    EXPECT_EQ(counts.decoder[lab::UNCODED].bit_errors(), 8000u);
    EXPECT_EQ(counts.decoder[lab::MAXIMUM_LIKELIHOOD].frames(), 0u);  // soft: not over the BSC
}

// The true chain passes its check; each deliberate fault fails it.
TEST_F(Measurement, CheckPassesForTheTrueChainAndFailsForBrokenOnes) {
    lab::Budget budget;
    budget.max_word_errors = 3000;
    lab::CodeTables no_correction = tables;
    for (uint16_t& correction : no_correction.program_correction) correction = 0;
    const lab::LabCode uncorrecting(program_code(), no_correction);

    const lab::Point bsc = lab::bsc_point(0.05);
    EXPECT_TRUE(misses(bsc, *code, lab::bsc_setup(0.05), budget).empty());
    std::vector<std::string> uncorrected = misses(bsc, uncorrecting, lab::bsc_setup(0.05), budget);
    EXPECT_TRUE(contains(uncorrected, "program word"));
    std::vector<std::string> shifted = misses(bsc, *code, lab::bsc_setup(0.05 * 1.1), budget);
    EXPECT_TRUE(contains(shifted, "program word"));
    EXPECT_TRUE(contains(shifted, "uncoded bit"));

    // Over AWGN, the code bits sent at the bare bits' energy (the rate left
    // out) are caught by every decoder's reference, soft ones included;
    // the bare bits keep their energy and pass.
    budget.max_word_errors = 60;
    budget.max_frames = 6 * lab::BLOCK_FRAMES;
    const lab::Point awgn = lab::awgn_point(3.0);
    EXPECT_TRUE(misses(awgn, *code, lab::awgn_setup(3.0), budget).empty());
    lab::ChannelSetup rate_left_out = lab::awgn_setup(3.0);
    rate_left_out.coded_sigma = rate_left_out.uncoded_sigma;
    std::vector<std::string> stronger = misses(awgn, *code, rate_left_out, budget);
    EXPECT_TRUE(contains(stronger, "program word"));
    EXPECT_TRUE(contains(stronger, "ml word"));
    EXPECT_FALSE(contains(stronger, "uncoded bit"));
}

// Over many seeds every interval misses its exact value about as often as
// its confidence says, wherever the frames fall: near p = 0 (nearly every
// frame right), at 1/2 (spread), and near 1 (nearly every frame alike: the
// complete decoder gets 6 data bits wrong in almost all of them). Intervals
// of 95 % each; a count of misses is failed only beyond what a binomial
// of 5 % reaches once in 10^7.
TEST_F(Measurement, IntervalsMissAsOftenAsTheirConfidenceSaysOverSeeds) {
    const double interval_alpha = 0.05;
    const unsigned seeds = 200;
    const unsigned limit = binomial_upper_limit(seeds, interval_alpha, 1e-7);
    lab::Budget budget;
    budget.max_word_errors = 30;
    for (double p : {0.01, 0.5, 0.9999}) {
        // Beyond 0.01 every frame is wrong: a quarter of a block is plenty.
        budget.max_frames = p == 0.01 ? 2 * lab::BLOCK_FRAMES : lab::BLOCK_FRAMES / 4;
        const lab::PointFigures figures = lab::point_figures(lab::bsc_point(p), *code, exact, *bounds);
        std::map<std::string, unsigned> misses;
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            const lab::PointPlan measured = plan(lab::bsc_setup(p), seed, 7);
            lab::PointResult result = lab::run_point(*code, measured, budget, 1);
            for (unsigned d = 0; d < lab::DECODER_COUNT; ++d) {
                if (!lab::measures(measured.decoders, d)) continue;
                for (const std::string& name :
                     lab::measured_row(figures, d, measured.method, result, interval_alpha).outside)
                    ++misses[std::string(lab::DECODERS[d].name) + " " + name];
            }
        }
        for (const auto& miss : misses) EXPECT_LT(miss.second, limit) << "p = " << p << ", " << miss.first;
    }
}

}  // namespace
