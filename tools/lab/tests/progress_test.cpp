// The progress line: the decoder furthest from its goal, the time left at
// the pace so far, and a text cut to the terminal's width.
#include <gtest/gtest.h>

#include "progress.h"

namespace {

TEST(Progress, TheSlowestDecoderAndTheTimeLeft) {
    lab::PointCounts counts;
    counts.frames = 1000000;
    counts.decoder[lab::PROGRAM].frames_by_outcome[lab::outcome_index(2, true, false)] = 80;
    counts.decoder[lab::COMPLETE].frames_by_outcome[lab::outcome_index(2, true, false)] = 20;
    counts.decoder[lab::UNCODED].frames_by_outcome[lab::outcome_index(1, true, false)] = 5000;
    const unsigned hard = 1u << lab::PROGRAM | 1u << lab::COMPLETE | 1u << lab::UNCODED;
    lab::Budget budget;  // 100 word errors
    budget.max_seconds = 60;
    lab::ProgressFigures f = lab::progress_figures(2, 5, "bsc p=0.01", counts, hard, budget, 10.0);
    EXPECT_EQ(f.decoder, lab::COMPLETE);
    EXPECT_EQ(f.word_errors, 20u);
    EXPECT_NEAR(f.seconds_left, 40.0, 1e-9);  // 80 more at 2 per second... capped at 50 s left: 40
    budget.max_seconds = 30;
    EXPECT_NEAR(lab::progress_figures(2, 5, "x", counts, hard, budget, 10.0).seconds_left, 20.0, 1e-9);
    budget.max_frames = 1500000;  // 500,000 more frames at 100,000 a second
    EXPECT_NEAR(lab::progress_figures(2, 5, "x", counts, hard, budget, 10.0).seconds_left, 5.0, 1e-9);
    counts.decoder[lab::COMPLETE].frames_by_outcome[lab::outcome_index(2, true, false)] = 0;
    EXPECT_NEAR(lab::progress_figures(2, 5, "x", counts, hard, budget, 10.0).seconds_left, 5.0, 1e-9);

    const std::string text = lab::progress_text(f, 200);
    EXPECT_EQ(text, "point 2/5, bsc p=0.01: 1e+06 frames, complete 20/100 word errors (2e-05), 40 s left");
    for (unsigned columns : {20u, 60u}) EXPECT_EQ(lab::progress_text(f, columns).size(), columns);
}

}  // namespace
