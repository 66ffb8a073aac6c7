// The measurement: counts that do not depend on the number of threads, the
// stopping rule, and the check that holds for the true chain and fails for
// a broken channel or decoder.
#include <gtest/gtest.h>
#include <math.h>

#include <map>

#include "CODE/code.h"
#include "code_tables.h"
#include "exact.h"
#include "report.h"
#include "simulate.h"

namespace {

struct Measurement : testing::Test {
    static void SetUpTestSuite() {
        lab::build_code_tables(tables);
        lab::enumerate_exact(tables, [](uint16_t word) { return DECODEBYTE(word); }, exact);
    }
    // The rates whose interval misses the exact value, over the point's three rows.
    static std::vector<std::string> misses(const lab::Point& point, const lab::CodeTables& used,
                                           const lab::ChannelSetup& channel, const lab::Budget& budget) {
        lab::PointResult result = lab::run_point(used, channel, 5, 11, budget, 4);
        std::vector<std::string> names;
        for (const lab::Row& exact_row : lab::exact_rows(point, tables, exact)) {
            lab::Row row = lab::measured_row(exact_row, result, 0.01 / lab::CHECKED_INTERVALS_PER_POINT);
            for (const std::string& name : row.outside)
                names.push_back(std::string(lab::decoder_name(row.decoder)) + " " + name);
        }
        return names;
    }
    static lab::CodeTables tables;
    static lab::ExactTables exact;
};
lab::CodeTables Measurement::tables;
lab::ExactTables Measurement::exact;

TEST_F(Measurement, FastDecoderEqualsDecodebyteAndABrokenOneIsCaught) {
    EXPECT_EQ(lab::first_disagreement(tables, [](uint16_t word) { return DECODEBYTE(word); }), -1);
    static lab::CodeTables broken;
    broken = tables;
    broken.program_correction[0x97] ^= 0x0100;  // one two-bit pattern mended wrong
    int32_t word = lab::first_disagreement(broken, [](uint16_t w) { return DECODEBYTE(w); });
    ASSERT_GE(word, 0);
    EXPECT_EQ(lab::syndrome_of(tables, static_cast<uint16_t>(word)), 0x97);
}

TEST_F(Measurement, CountsAreTheSameForAnyNumberOfThreads) {
    lab::Budget budget;
    budget.max_word_errors = 400;
    for (const lab::ChannelSetup& channel : {lab::bsc_setup(0.02), lab::awgn_setup(5.0)}) {
        lab::PointResult one = lab::run_point(tables, channel, 9, 3, budget, 1);
        for (unsigned threads : {2u, 3u, 16u}) {
            lab::PointResult many = lab::run_point(tables, channel, 9, 3, budget, threads);
            EXPECT_TRUE(many.counts == one.counts) << threads << " threads";
        }
        EXPECT_FALSE(lab::run_point(tables, channel, 10, 3, budget, 2).counts == one.counts) << "another seed";
        EXPECT_FALSE(lab::run_point(tables, channel, 9, 4, budget, 2).counts == one.counts) << "another point";
        EXPECT_GE(one.counts.program.word_errors, budget.max_word_errors);
        EXPECT_FALSE(one.censored());
    }
}

TEST_F(Measurement, StopsAtTheFirstBlockThatReachesTheWordErrorsOrAtTheCaps) {
    lab::Budget budget;
    budget.max_word_errors = 1;
    lab::PointResult quick = lab::run_point(tables, lab::bsc_setup(0.2), 1, 1, budget, 8);
    EXPECT_EQ(quick.counts.frames, lab::BLOCK_FRAMES);
    EXPECT_EQ(quick.stop, lab::StopReason::word_errors);

    budget.max_word_errors = 1000000;
    budget.max_frames = 3 * lab::BLOCK_FRAMES + 17;
    lab::PointResult capped = lab::run_point(tables, lab::bsc_setup(1e-3), 1, 1, budget, 3);
    EXPECT_EQ(capped.counts.frames, budget.max_frames);
    EXPECT_EQ(capped.stop, lab::StopReason::frame_cap);
    EXPECT_TRUE(capped.censored());

    budget.max_frames = 10000000000ull;
    budget.max_seconds = 0.05;
    lab::PointResult timed = lab::run_point(tables, lab::bsc_setup(0.0), 1, 1, budget, 2);
    EXPECT_EQ(timed.stop, lab::StopReason::time_cap);
    EXPECT_EQ(timed.counts.program.word_errors, 0u);
    EXPECT_EQ(timed.counts.frames % lab::BLOCK_FRAMES, 0u);
}

TEST_F(Measurement, EveryBitFlippedAtPOne) {
    lab::PointCounts counts;
    ASSERT_TRUE(lab::run_block(tables, lab::bsc_setup(1.0), 1, 1, 0, 1000, counts));
    EXPECT_EQ(counts.frames, 1000u);
    EXPECT_EQ(counts.program.detected, 1000u);  // FFFFh is never listed
    EXPECT_EQ(counts.program.frames_by_wrong_bits[8], 1000u);
    EXPECT_EQ(counts.uncoded.frames_by_wrong_bits[8], 1000u);
}

// The true chain passes its check; each deliberate fault fails it.
TEST_F(Measurement, CheckPassesForTheTrueChainAndFailsForBrokenOnes) {
    lab::Budget budget;
    budget.max_word_errors = 3000;
    static lab::CodeTables no_correction;
    no_correction = tables;
    for (uint16_t& correction : no_correction.program_correction) correction = 0;

    const lab::Point bsc = lab::bsc_point(0.05), awgn = lab::awgn_point(4.0);
    lab::ChannelSetup p_off = lab::bsc_setup(0.05 * 1.1);
    lab::ChannelSetup rate_left_out = lab::awgn_setup(4.0);
    rate_left_out.coded_sigma = rate_left_out.uncoded_sigma;

    EXPECT_TRUE(misses(bsc, tables, lab::bsc_setup(0.05), budget).empty());
    EXPECT_TRUE(misses(awgn, tables, lab::awgn_setup(4.0), budget).empty());

    std::vector<std::string> uncorrected = misses(bsc, no_correction, lab::bsc_setup(0.05), budget);
    EXPECT_NE(std::find(uncorrected.begin(), uncorrected.end(), "program word"), uncorrected.end());
    std::vector<std::string> shifted = misses(bsc, tables, p_off, budget);
    EXPECT_NE(std::find(shifted.begin(), shifted.end(), "program word"), shifted.end());
    EXPECT_NE(std::find(shifted.begin(), shifted.end(), "uncoded bit"), shifted.end());
    std::vector<std::string> stronger = misses(awgn, tables, rate_left_out, budget);
    EXPECT_NE(std::find(stronger.begin(), stronger.end(), "program word"), stronger.end());
    // Bare bytes are sent at their own energy, which the fault leaves alone.
    EXPECT_EQ(std::find(stronger.begin(), stronger.end(), "uncoded bit"), stronger.end());
}

// The least L with P(X >= L) below `tail` for X binomial(n, q).
unsigned binomial_upper_limit(unsigned n, double q, double tail) {
    double above = 1.0;  // P(X >= L)
    for (unsigned L = 0; L <= n; ++L) {
        if (above < tail) return L;
        above -= exp(lgamma(n + 1.0) - lgamma(L + 1.0) - lgamma(n - L + 1.0) + L * log(q) + (n - L) * log1p(-q));
    }
    return n + 1;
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
        const std::vector<lab::Row> exact_rows = lab::exact_rows(lab::bsc_point(p), tables, exact);
        std::map<std::string, unsigned> misses;
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            lab::PointResult result = lab::run_point(tables, lab::bsc_setup(p), seed, 7, budget, 2);
            for (const lab::Row& exact_row : exact_rows)
                for (const std::string& name : lab::measured_row(exact_row, result, interval_alpha).outside)
                    ++misses[std::string(lab::decoder_name(exact_row.decoder)) + " " + name];
        }
        for (const auto& miss : misses) EXPECT_LT(miss.second, limit) << "p = " << p << ", " << miss.first;
    }
}

}  // namespace
