// The terminal's answers to the colour query taken out of what it sends,
// the keys typed meanwhile kept in their order.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/terminal_query.h"

namespace {

TEST(TerminalAnswers, TakenOutOfTheInputKeysKept) {
    struct Case {
        const char* what;
        // The escapes are split across adjacent literals' worth of cases by what ends them; kept
        // is the exact run of bytes that must remain at the front of the buffer, in typing order,
        // with complete answers cut out and unfinished ones left in.
        std::string bytes, kept;
        bool direct_colour, device_attributes;
    };
    // In the case with keys on every side, the first c after 62 ends the device attributes answer
    // and the second is a typed key, so a, b and c remain and the returned length is 3.
    const Case cases[] = {
        {"nothing", "", "", false, false},
        {"keys alone", "ab\x1b[A\x1bOP", "ab\x1b[A\x1bOP", false, false},
        {"DA1 alone", "\x1b[?1;2c", "", false, true},
        {"RGB, not Tc, DA1", "\x1bP1+r524742\x1b\\\x1bP0+r5463\x1b\\\x1b[?62;22c", "", true, true},
        {"neither", "\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\\x1b[?62c", "", false, true},
        {"Tc with a value", "\x1bP1+r5463=31\x1b\\\x1b[?62c", "", true, true},
        {"ended by BEL", "\x1bP1+r524742\x07", "", true, false},
        {"another capability", "\x1bP1+r52474\x1b\\\x1bP1+r5247420\x1b\\", "", false, false},
        {"keys before, between and after", "a\x1bP1+r524742\x1b\\b\x1b[?62cc", "abc", true, true},
        {"an answer cut short stays", "x\x1bP1+r5247", "x\x1bP1+r5247", false, false},
        {"DA1 cut short stays", "x\x1b[?62;2", "x\x1b[?62;2", false, false},
        {"Esc at the end stays", "x\x1b", "x\x1b", false, false},
    };
    for (const Case& c : cases) {
        // The call works in place on a writable buffer, so each case gets its own copy.
        std::string bytes = c.bytes;
        TerminalAnswers answers;
        const size_t kept =
            take_terminal_answers(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size(), &answers);
        // Only the first kept bytes count; what lies behind them in the buffer is not checked.
        EXPECT_EQ(bytes.substr(0, kept), c.kept) << c.what;
        EXPECT_EQ(answers.direct_colour, c.direct_colour) << c.what;
        EXPECT_EQ(answers.device_attributes, c.device_attributes) << c.what;
    }
}

}  // namespace
