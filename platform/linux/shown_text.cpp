// Control bytes and invalid UTF-8 written out; see shown_text.h.
#include "shown_text.h"

#include <stdint.h>

namespace {

// The length of the valid UTF-8 sequence at the start of `text` (its first
// byte 0x80 or above), with its code point; 0 if there is none.
size_t utf8_sequence(std::string_view text, uint32_t& code_point) {
    const uint8_t lead = static_cast<uint8_t>(text[0]);
    size_t length;
    uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 are left out of the lead bytes because they could only begin overlong forms.
        // In each case least is the smallest code point that needs that length, for the check
        // after decoding.
        length = 2, least = 0x80, code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, code_point = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = static_cast<uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code_point = code_point << 6 | (next & 0x3Fu);
    }
    // The bytes' shapes alone do not rule these out: E0 80 80 has proper continuation bytes but
    // decodes to 0, below 0x800, and ED A0 80 decodes to the surrogate U+D800.
    if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
    return length;
}

void append_escaped(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    for (char c : bytes) {
        // Unsigned, so that a byte of 0x80 or above cannot give a negative index into digits where
        // char is signed.
        const uint8_t byte = static_cast<uint8_t>(c);
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
}

}  // namespace

std::string shown_text(std::string_view typed) {
    std::string out;
    for (size_t at = 0; at < typed.size();) {
        const uint8_t byte = static_cast<uint8_t>(typed[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) append_escaped(out, typed.substr(at, 1));
            else out += typed[at];
            ++at;
            continue;
        }
        uint32_t code_point;
        const size_t length = utf8_sequence(typed.substr(at), code_point);
        if (length == 0) {
            // Only one byte is written out and reading resumes at the next, so a character after a
            // broken sequence survives: E2 82 41 gives \xe2, \x82, then A.
            append_escaped(out, typed.substr(at, 1));
            ++at;
        } else {
            if (code_point <= 0x9F) append_escaped(out, typed.substr(at, length));  // a C1 control
            else out.append(typed.substr(at, length));
            at += length;
        }
    }
    return out;
}
