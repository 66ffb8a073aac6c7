// What the lab says on standard error while a point runs: the frames so
// far, the word errors of the decoder furthest from its goal and its rate,
// and the time left. On a terminal the line is rewritten in place, cut to
// the terminal's width; elsewhere the program writes plain lines. Built
// here, pure; the program writes them.
#pragma once
#include <stdint.h>

#include <string>

#include "counters.h"
#include "simulate.h"

namespace lab {

struct ProgressFigures {
    unsigned point, points;
    std::string label;
    uint64_t frames;
    unsigned decoder;  // furthest from its word errors
    uint64_t word_errors, goal;
    double seconds;
    double seconds_left;  // until the first cap or the word errors, at the pace so far; < 0 if unknown
};
ProgressFigures progress_figures(unsigned point, unsigned points, const std::string& label,
                                 const PointCounts& counts, unsigned decoders, const Budget& budget,
                                 double seconds);
// "point 3/11, awgn 4 dB: 1.3e+06 frames, ml 45/100 word errors (3.4e-05), 12 s left"
std::string progress_text(const ProgressFigures& figures, unsigned columns);

}  // namespace lab
