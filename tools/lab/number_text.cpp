// The command line's numbers; see number_text.h.
#include "number_text.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace lab {

// Writes doubles and durations as short text and expands a typed range into its points.
// shortest_decimal adds digits until the text reads back equal, while range_points rounds through
// text with the places that decimal_places found, so that its points match what a user would type.
std::string shortest_decimal(double value) {
    if (value == 0) return "0";
    char text[400];
    int digits = 1;
    for (; digits < 17; ++digits) {
        snprintf(text, sizeof text, "%.*e", digits - 1, value);
        if (strtod(text, nullptr) == value) break;
    }
    // Plain digits from 10^-5 up to 10^15 (60, not 6e+01); powers beyond.
    const int exponent = static_cast<int>(floor(log10(fabs(value))));
    if (exponent >= -5 && exponent < 15) {
        // 0.25 has two digits and exponent -1, hence 2 - 1 + 1 = 2 places; for 60 the result is
        // negative and becomes 0.
        snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent), value);
        if (strtod(text, nullptr) == value) return text;
    }
    snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

std::string duration_text(double seconds) {
    struct Unit {
        const char* name;
        double seconds;
    };
    const Unit units[] = {{"days", 86400}, {"h", 3600}, {"min", 60}};
    char text[48];
    // A unit serves from two of itself on: 90 seconds stay "90 s", 150 become "2.5 min".
    for (const Unit& unit : units)
        if (seconds >= 2 * unit.seconds) {
            snprintf(text, sizeof text, "%.2g %s", seconds / unit.seconds, unit.name);
            return text;
        }
    snprintf(text, sizeof text, "%.2g s", seconds);
    return text;
}

int decimal_places(const std::string& text) {
    size_t dot = text.find('.'), exponent = text.find_first_of("eE");
    long fraction_digits = 0;
    if (dot != std::string::npos)
        fraction_digits = static_cast<long>((exponent == std::string::npos ? text.size() : exponent) - dot - 1);
    long shift = exponent == std::string::npos ? 0 : strtol(text.c_str() + exponent + 1, nullptr, 10);
    // 1.25e-2 has two fraction digits and a shift of -2, so four places.
    long places = fraction_digits - shift;
    if (places < 0) return 0;
    return places > 15 ? -1 : static_cast<int>(places);
}

RangeProblem range_points(const RangeText& range, unsigned most_points, std::vector<double>& points) {
    points.clear();
    if (!(range.step > 0) || range.to < range.from) return RangeProblem::EMPTY;
    if (range.from + range.step == range.from) return RangeProblem::DOES_NOT_ADVANCE;
    // Steps that land on TO within rounding count: 0:0.3:0.1 has 4 points.
    const double steps = floor((range.to - range.from) / range.step + 1e-9);
    // Written negated so that NaN is refused too, and placed before the cast so that the count
    // fits.
    if (!(steps < most_points)) return RangeProblem::TOO_MANY;
    const unsigned count = static_cast<unsigned>(steps) + 1;
    for (unsigned k = 0; k < count; ++k) {
        // Multiplied rather than summed, so rounding errors do not pile up.
        double point = range.from + k * range.step;
        if (range.places >= 0) {
            char text[64];
            snprintf(text, sizeof text, "%.*f", range.places, point);
            // Adding 0.0 turns -0 into 0.
            point = strtod(text, nullptr) + 0.0;
        }
        if (!points.empty() && !(point > points.back())) {
            points.clear();
            return RangeProblem::DOES_NOT_ADVANCE;
        }
        points.push_back(point);
    }
    return RangeProblem::NONE;
}

}  // namespace lab
