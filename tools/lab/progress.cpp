// The progress line's figures and text; see progress.h.
#include "progress.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "number_text.h"

namespace lab {

// Works out how far a running point has come and renders it as one line. progress_figures picks
// the measured decoder with the fewest word errors, the last to reach the shared goal, and takes
// the least of the times to the time cap, the frame cap and that goal. progress_text omits the
// time when it is negative.
ProgressFigures progress_figures(unsigned point, unsigned points, const std::string& label,
                                 const PointCounts& counts, unsigned decoders, const Budget& budget,
                                 double seconds) {
    ProgressFigures figures{point, points, label, counts.frames, 0, 0, budget.max_word_errors, seconds, -1};
    bool first = true;
    for (unsigned d = 0; d < DECODER_COUNT; ++d) {
        if (!measures(decoders, d)) continue;
        const uint64_t errors = counts.decoder[d].word_errors();
        if (first || errors < figures.word_errors) {
            figures.decoder = d;
            figures.word_errors = errors;
            first = false;
        }
    }
    // Without frames or time there is no pace, and seconds_left stays -1.
    if (counts.frames == 0 || seconds <= 0) return figures;
    const double frames_per_second = static_cast<double>(counts.frames) / seconds;
    double left = std::max(0.0, budget.max_seconds - seconds);
    // The inner minimum keeps the unsigned difference from wrapping once the frames pass the cap.
    left = std::min(left, static_cast<double>(budget.max_frames - std::min(budget.max_frames, counts.frames)) /
                              frames_per_second);
    // Without errors the caps alone decide. 20 of 100 errors in 1000 frames at 500 frames a second
    // leave 80 / 0.02 / 500 = 8 seconds.
    if (figures.word_errors > 0 && figures.word_errors < figures.goal) {
        const double rate = static_cast<double>(figures.word_errors) / static_cast<double>(counts.frames);
        left = std::min(left, static_cast<double>(figures.goal - figures.word_errors) / rate / frames_per_second);
    } else if (figures.word_errors >= figures.goal) {
        left = 0;
    }
    figures.seconds_left = left;
    return figures;
}

std::string progress_text(const ProgressFigures& f, unsigned columns) {
    char text[512];
    const double rate = f.frames == 0 ? 0 : static_cast<double>(f.word_errors) / static_cast<double>(f.frames);
    std::string left = f.seconds_left < 0 ? "" : ", " + duration_text(f.seconds_left) + " left";
    snprintf(text, sizeof text, "point %u/%u, %s: %.2g %s, %s %llu/%llu %s (%.2g)%s", f.point, f.points,
             f.label.c_str(), static_cast<double>(f.frames), plural(f.frames, "frame", "frames"),
             DECODERS[f.decoder].name, static_cast<unsigned long long>(f.word_errors),
             static_cast<unsigned long long>(f.goal), plural(f.goal, "word error", "word errors"), rate, left.c_str());
    std::string line = text;
    if (line.size() > columns) line.resize(columns);
    return line;
}

}  // namespace lab
