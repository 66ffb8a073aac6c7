// The one decimal syntax of every tool's numbers (ecc16-lab, ecc16-explain
// and the explorer's page): [+-] digits [. [digits]] [(e|E) [+-] digits],
// or [+-] . digits [...], with nothing before or after. Leaves out:
// locales, hexadecimal, infinities and NaN, blanks, which are refused.
#pragma once
#include <stdint.h>

#include <string>

namespace decimal_text {

// True with `value` set when the text has that shape and a finite value that
// is not a nonzero number rounding to zero; -0 is read as 0. False, with
// `value` left alone, for anything else.
bool parse_decimal(const std::string& text, double& value);

// A whole number from 0 up in the same syntax: digits alone, or a decimal
// without sign whose value is whole (1e9, 2.5e3, 5.0), at most 2^64 - 1.
// False, with `value` left alone, for anything else.
bool parse_whole_number(const std::string& text, uint64_t& value);

}  // namespace decimal_text
