// The strict decimal syntax; see decimal_text.h.
#include "decimal_text.h"

#include <math.h>
#include <stdlib.h>

#include <string>

namespace decimal_text {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shape of a strict decimal, and whether its mantissa has a digit
// other than 0 (a nonzero value that must not read as zero).
bool decimal_shape(const std::string& text, bool& nonzero_digit) {
    size_t at = 0, mantissa_digits = 0;
    nonzero_digit = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    for (; at < text.size() && is_digit(text[at]); ++at, ++mantissa_digits) nonzero_digit |= text[at] != '0';
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && is_digit(text[at]); ++at, ++mantissa_digits) nonzero_digit |= text[at] != '0';
    if (mantissa_digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        size_t exponent_digits = 0;
        for (; at < text.size() && is_digit(text[at]); ++at) ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return at == text.size();
}

}  // namespace

bool parse_decimal(const std::string& text, double& value) {
    bool nonzero_digit;
    if (!decimal_shape(text, nonzero_digit)) return false;
    // strtod reads this shape exactly (correctly rounded) in the C locale,
    // which the tools never leave.
    double parsed = strtod(text.c_str(), nullptr);
    if (!isfinite(parsed) || (parsed == 0 && nonzero_digit)) return false;
    value = parsed + 0.0;  // -0 becomes 0
    return true;
}

bool parse_whole_number(const std::string& text, uint64_t& value) {
    bool nonzero_digit;
    if (text.empty() || !is_digit(text[0]) || !decimal_shape(text, nonzero_digit)) return false;
    // Read exactly, never through a double (1e9, 2.5e3, 5.0): the mantissa's
    // digits, the place of its point moved by the exponent, the digits after
    // that place all zeros.
    std::string digits;
    size_t at = 0;
    long point = -1;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        if (text[at] == '.') point = static_cast<long>(digits.size());
        else digits += text[at];
    }
    if (point < 0) point = static_cast<long>(digits.size());
    if (at < text.size()) {
        const long exponent = strtol(text.c_str() + at + 1, nullptr, 10);
        // Beyond 40 places either way only a zero mantissa stays whole and
        // in range.
        if (exponent > 40 || exponent < -40) {
            if (nonzero_digit) return false;
            value = 0;
            return true;
        }
        point += exponent;
    }
    uint64_t number = 0;
    for (long place = 0; place < static_cast<long>(digits.size()) || place < point; ++place) {
        const unsigned digit = place < static_cast<long>(digits.size()) ? static_cast<unsigned>(digits[place] - '0') : 0;
        if (place >= point) {
            if (digit != 0) return false;  // a fraction
            continue;
        }
        if (number > (UINT64_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    value = number;
    return true;
}

}  // namespace decimal_text
