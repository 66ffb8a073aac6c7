// The rule that shows what a user typed in a diagnostic: a table of the
// bytes a terminal acts on and of invalid UTF-8, every code point, and
// random bytes, whose shown form never holds a byte a terminal acts on.
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>
#include <string>

#include "platform/linux/shown_text.h"

namespace {

std::string utf8(uint32_t code_point) {
    std::string bytes;
    if (code_point < 0x80) {
        bytes += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        bytes += static_cast<char>(0xC0 | code_point >> 6);
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        bytes += static_cast<char>(0xE0 | code_point >> 12);
        bytes += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | code_point >> 18);
        bytes += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return bytes;
}

// Whether the bytes are valid UTF-8 free of C0, DEL and C1.
bool safe_for_a_terminal(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const uint8_t lead = static_cast<uint8_t>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        uint32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const uint8_t next = static_cast<uint8_t>(text[at + k]);
            if ((next & 0xC0) != 0x80) return false;
            code_point = code_point << 6 | (next & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code_point < least[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
            code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F))
            return false;
        at += length;
    }
    return true;
}

TEST(ShownText, ControlsAndInvalidUtf8AreWrittenOut) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"--fast", "--fast"},
        {"", ""},
        {"--\x1b]2;pwned\x07", "--\\x1b]2;pwned\\x07"},        // a title set by OSC
        {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},          // C0 and DEL
        {"\x9b" "2J", "\\x9b2J"},                                 // C1 as a raw byte
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                        // C1 as UTF-8, U+009B
        {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},  // U+0080, U+009F; U+00A0 stays
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xff\xfe", "\\xff\\xfe"},                               // never in UTF-8
        {"\xc3", "\\xc3"},                                        // cut short at the end
        {"\xe2\x82" "x", "\\xe2\\x82x"},                          // cut short before a character
        {"\x80" "a", "\\x80a"},                                   // a stray continuation byte
        {"\xc0\xaf", "\\xc0\\xaf"},                               // an overlong '/'
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},                      // overlong in three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                      // a surrogate, U+D800
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},              // beyond U+10FFFF
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},                  // U+10FFFF itself
        {"a\\x1b", "a\\x1b"},                                     // a backslash stays as typed
    };
    for (const Case& c : cases) EXPECT_EQ(shown_text(c.typed), c.shown) << c.typed;
    EXPECT_EQ(shown_text(std::string("a\0b", 3)), "a\\x00b");
}

// Every code point: as typed unless it is a control (C0, DEL, C1), each
// of whose bytes is written out.
TEST(ShownText, EveryCodePoint) {
    for (uint32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
        const std::string typed = utf8(code_point), shown = shown_text(typed);
        const bool control = code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
        if (!control) {
            ASSERT_EQ(shown, typed) << std::hex << code_point;
        } else {
            ASSERT_EQ(shown.size(), 4 * typed.size()) << std::hex << code_point;
            ASSERT_EQ(shown.compare(0, 2, "\\x"), 0) << std::hex << code_point;
        }
    }
}

// Random bytes, mostly high ones: what is shown is always safe, and text
// that was safe already is shown as typed.
TEST(ShownText, RandomBytesAreAlwaysShownSafely) {
    std::mt19937 random(7);
    for (int k = 0; k < 100000; ++k) {
        std::string typed(random() % 12, ' ');
        for (char& c : typed) c = static_cast<char>(random() % 4 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
        const std::string shown = shown_text(typed);
        ASSERT_TRUE(safe_for_a_terminal(shown)) << testing::PrintToString(typed);
        if (safe_for_a_terminal(typed)) ASSERT_EQ(shown, typed);
    }
}

}  // namespace
