// The command line's numbers: whole numbers (the strict decimal syntax has
// its tests in tools/common), the shortest text that reads back, and ranges
// counted before they are made.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include "number_text.h"

namespace {

// A case passes when the parser's verdict matches, and the parsed value is compared only for text
// it accepts, so the 0 beside a refused text is a filler.
TEST(ParseWholeNumber, DigitsOrAWholeDecimal) {
    struct Case {
        const char* text;
        bool taken;
        uint64_t value;
    };
    // What counts is the number's value, not its spelling: 120e-1 is 12 and is taken, 1.5 is
    // refused. UINT64_MAX is the last value that fits; one more is refused in either notation.
    const Case cases[] = {
        {"0", true, 0},        {"42", true, 42},  {"1e9", true, 1000000000}, {"2.5e3", true, 2500},
        {"18446744073709551615", true, UINT64_MAX}, {"18446744073709551616", false, 0},
        {"1.5", false, 0},     {"-1", false, 0},  {"+1", false, 0},          {"0x10", false, 0},
        {" 2", false, 0},      {"2 ", false, 0},  {"", false, 0},            {"1e20", false, 0},
        // Read exactly, never rounded through a double.
        {"9007199254740993e0", true, 9007199254740993ull}, {"18446744073709551615.0", true, UINT64_MAX},
        {"1.8446744073709551615e19", true, UINT64_MAX},   {"1.8446744073709551616e19", false, 0},
        {"1.00000000000000001e3", false, 0},               {"5.", true, 5},
        {"0e999999999999", true, 0},                       {"1e-999999999999", false, 0},
        {"120e-1", true, 12},                              {"0.0e5", true, 0},
    };
    for (const Case& c : cases) {
        // A starting value that no case expects, so a parser that returned true without storing a
        // result would fail.
        uint64_t value = 99;
        EXPECT_EQ(lab::parse_whole_number(c.text, value), c.taken) << "'" << c.text << "'";
        if (c.taken) EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ShortestDecimal, ReadsBackAndIsShortest) {
    struct Case {
        double value;
        const char* text;
    };
    // Negative zero loses its sign, and 0.1 + 0.2 needs 17 digits because 0.3 reads back as a
    // different double.
    const Case cases[] = {
        {0.1, "0.1"},        {60, "60"},         {1, "1"},           {0.99999, "0.99999"},
        {-0.0, "0"},         {1e-9, "1e-09"},    {5e-324, "5e-324"}, {0.1 + 0.2, "0.30000000000000004"},
        {-12.5, "-12.5"},    {0.00001, "0.00001"}, {1e16, "1e+16"},  {123456789012345.0, "123456789012345"},
    };
    for (const Case& c : cases) EXPECT_EQ(lab::shortest_decimal(c.value), c.text);
    // Every text reads back as its double, also for neighbours one ulp apart.
    for (double value : {0.7, 1.0, 3.3, 1e-300, 2.2250738585072014e-308}) {
        // The spacing of doubles changes at 1.0 and the normal range ends at
        // 2.2250738585072014e-308, so a step down from either lands among differently spaced or
        // subnormal values.
        for (double neighbour : {nextafter(value, 0.0), value, nextafter(value, 2.0)}) {
            std::string text = lab::shortest_decimal(neighbour);
            EXPECT_EQ(strtod(text.c_str(), nullptr), neighbour) << text;
        }
    }
}

TEST(RangePoints, CountedBeforeMadeAndEveryPointAStep) {
    struct Case {
        const char *from, *to, *step;
        lab::RangeProblem problem;
        std::vector<double> points;
    };
    // Points are compared exactly: 3 * 0.1 in doubles is 0.30000000000000004, so the expected 0.3
    // requires rounding to the step's decimal places. A step too small to change the start is
    // refused even for a single point, as 5 + 1e-16 is 5. From 0, 1e-310 does advance, but 50 /
    // 1e-310 overflows a double and must still count as too many.
    const Case cases[] = {
        {"0", "0.3", "0.1", lab::RangeProblem::NONE, {0, 0.1, 0.2, 0.3}},
        {"0", "10", "3", lab::RangeProblem::NONE, {0, 3, 6, 9}},
        {"5", "5", "1", lab::RangeProblem::NONE, {5}},
        {"-1", "-0.5", "0.25", lab::RangeProblem::NONE, {-1, -0.75, -0.5}},
        {"2", "2.003", "1e-3", lab::RangeProblem::NONE, {2, 2.001, 2.002, 2.003}},
        {"5", "1", "1", lab::RangeProblem::EMPTY, {}},
        {"0", "5", "0", lab::RangeProblem::EMPTY, {}},
        {"1", "1", "1e-300", lab::RangeProblem::DOES_NOT_ADVANCE, {}},
        {"5", "5", "1e-16", lab::RangeProblem::DOES_NOT_ADVANCE, {}},
        {"0", "10", "1e-5", lab::RangeProblem::TOO_MANY, {}},
        {"-50", "50", "5e-324", lab::RangeProblem::DOES_NOT_ADVANCE, {}},
        {"0", "50", "1e-310", lab::RangeProblem::TOO_MANY, {}},
        {"0", "999", "1", lab::RangeProblem::NONE, {}},  // 1000 points: the most
        {"0", "1000", "1", lab::RangeProblem::TOO_MANY, {}},
    };
    for (const Case& c : cases) {
        lab::RangeText range{strtod(c.from, nullptr), strtod(c.to, nullptr), strtod(c.step, nullptr), 0};
        int from_places = lab::decimal_places(c.from), step_places = lab::decimal_places(c.step);
        // The larger count covers every point, a start plus whole steps: 2 and 1e-3 give max(0, 3)
        // = 3. If either count is -1, so is the range's.
        range.places = from_places < 0 || step_places < 0 ? -1 : std::max(from_places, step_places);
        std::vector<double> points;
        EXPECT_EQ(lab::range_points(range, 1000, points), c.problem) << c.from << ":" << c.to << ":" << c.step;
        // An accepted range with no points listed, such as 0 to 999, has only its verdict checked.
        if (!c.points.empty()) EXPECT_EQ(points, c.points) << c.from << ":" << c.to << ":" << c.step;
        if (c.problem != lab::RangeProblem::NONE) EXPECT_TRUE(points.empty());
    }
    EXPECT_EQ(lab::decimal_places("0.25"), 2);
    EXPECT_EQ(lab::decimal_places("1e-3"), 3);
    // The exponent offsets the written decimals: 2.5e1 is 25 and needs none.
    EXPECT_EQ(lab::decimal_places("2.5e1"), 0);
    EXPECT_EQ(lab::decimal_places("1e-300"), -1);
}

}  // namespace
