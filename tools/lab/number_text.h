// The numbers of the lab's command line: the tools' strict decimal syntax
// (decimal_text.h) for every value, whole numbers, the points of a range
// counted before any is made, and the shortest decimal that reads back as
// the same double (so that two points never print alike). Leaves out: locales, hexadecimal,
// infinities and NaN, which are refused.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "decimal_text.h"

namespace lab {

// The tools' one decimal syntax (tools/common/decimal_text.h), for any
// number and for whole ones.
using decimal_text::parse_decimal;
using decimal_text::parse_whole_number;

// The fewest significant digits (%g) that read back as `value`; 0 for -0.
std::string shortest_decimal(double value);

// A duration for a reader: "45 s", "12 min", "3.5 h", "2.1 days".
std::string duration_text(double seconds);

// The points FROM, FROM + STEP, ... up to TO, counted as an integer before
// they are made. Each point is rounded to the decimal places of FROM and
// STEP as typed (`places`, at most 15), so that 0:0.3:0.1 ends at 0.3.
enum class RangeProblem { NONE, EMPTY, DOES_NOT_ADVANCE, TOO_MANY };
struct RangeText {
    double from, to, step;
    int places;  // decimal places of the typed FROM and STEP, or -1 beyond 15
};
RangeProblem range_points(const RangeText& range, unsigned most_points, std::vector<double>& points);
// The decimal places a typed decimal carries: 0.25 has 2, 1e-3 has 3, 2.5e1 none.
int decimal_places(const std::string& text);

// The noun for a count: `one` for 1 ("1 point"), `many` for any other.
inline const char* plural(uint64_t count, const char* one, const char* many) { return count == 1 ? one : many; }

}  // namespace lab
