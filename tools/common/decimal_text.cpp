// The strict decimal syntax; see decimal_text.h.
#include "decimal_text.h"

#include <math.h>
#include <stdlib.h>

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
    if (text.empty() || !is_digit(text[0])) return false;
    size_t at = 0;
    uint64_t number = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        unsigned digit = static_cast<unsigned>(text[at] - '0');
        if (number > (UINT64_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    if (at == text.size()) {
        value = number;
        return true;
    }
    double scientific;  // 1e9 and the like
    if (!parse_decimal(text, scientific) || scientific != floor(scientific) || scientific >= 0x1.0p64) return false;
    value = static_cast<uint64_t>(scientific);
    return true;
}

}  // namespace decimal_text
