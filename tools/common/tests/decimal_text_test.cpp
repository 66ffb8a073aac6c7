// The tools' one decimal syntax: what it takes, what it refuses.
#include <gtest/gtest.h>
#include <math.h>

#include "decimal_text.h"

namespace {

// Each row goes through parse_decimal with a fresh sentinel, which checks the verdict, the exact
// double and an untouched output after a refusal.
TEST(ParseDecimal, OneStrictSyntax) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    // 5e-324 and 1.7976931348623157e308 are the smallest and largest positive finite doubles;
    // 1e-400 and 1e400 lie beyond them and must be refused, not rounded to 0 or infinity.
    const Case cases[] = {
        {"0.1", true, 0.1},      {"-2.5", true, -2.5},     {"+3", true, 3},         {".5", true, 0.5},
        {"5.", true, 5},         {"1e-3", true, 1e-3},     {"1E+3", true, 1000},    {"-0", true, 0},
        {"5e-324", true, 5e-324}, {"1.7976931348623157e308", true, 1.7976931348623157e308},
        {"", false, 0},          {" 0.1", false, 0},       {"0.1 ", false, 0},      {"0x0.1", false, 0},
        {"0x10", false, 0},      {"inf", false, 0},        {"nan", false, 0},       {"1e", false, 0},
        {"1e+", false, 0},       {".", false, 0},          {"-", false, 0},         {"1,5", false, 0},
        {"1e-400", false, 0},    {"1e400", false, 0},      {"--1", false, 0},       {"1.2.3", false, 0},
        {"0x1p-4", false, 0},    {"\t0.1", false, 0},      {"0.1\n", false, 0},     {"1e-3\t", false, 0},
        {"infinity", false, 0},  {"+-1", false, 0},        {"1e+-3", false, 0},     {"\xd9\xa1", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -99, so a refusal that stores a result shows.
        double value = -99;
        EXPECT_EQ(decimal_text::parse_decimal(c.text, value), c.taken) << "'" << c.text << "'";
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.text;
            // -0 == 0 holds for doubles, so the comparison above passes for either sign; only
            // signbit shows that "-0" came back as +0.
            EXPECT_FALSE(signbit(value) && value == 0) << c.text << " read as -0";
        } else {
            EXPECT_EQ(value, -99) << "'" << c.text << "' refused but the value changed";
        }
    }
}

}  // namespace
