// The one reader of keys from standard input, which the key wait and the
// line editor share: from a terminal, an escape sequence or a UTF-8
// character is one key, and a byte that cannot start or continue a
// character is a key of its own; from a pipe every byte is a key.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/input.h"
#include "platform/pc/input.h"

namespace {

struct Key {
    int first_byte;
    long code_point;
    bool operator==(const Key& other) const {
        return first_byte == other.first_byte && code_point == other.code_point;
    }
};

void PrintTo(const Key& key, std::ostream* out) {
    *out << "{" << std::hex << key.first_byte << ", " << key.code_point << "}";
}

// Standard input becomes a file of these bytes for the test's length.
class StandardInputFrom {
public:
    StandardInputFrom(const std::string& bytes, bool as_terminal) {
        char path[] = "/tmp/ecc16-input-key-XXXXXX";
        int file = mkstemp(path);
        EXPECT_GE(file, 0);
        unlink(path);
        EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        lseek(file, 0, SEEK_SET);
        saved_ = dup(STDIN_FILENO);
        dup2(file, STDIN_FILENO);
        close(file);
        input_reset_for_tests(as_terminal ? 1 : 0);
    }
    ~StandardInputFrom() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        input_reset_for_tests(-1);
    }

private:
    int saved_;
};

std::vector<Key> keys_read(const std::string& bytes, bool as_terminal) {
    StandardInputFrom input(bytes, as_terminal);
    std::vector<Key> keys;
    for (;;) {
        InputKey key = input_read_key(-1);
        if (key.first_byte == INPUT_END) return keys;
        keys.push_back({key.first_byte, key.code_point});
    }
}

struct Typed {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

void PrintTo(const Typed& typed, std::ostream* out) { *out << typed.name; }

const Typed FROM_A_TERMINAL[] = {
    {"Ascii", "a\x07", {{'a', 'a'}, {0x07, 0x07}}},
    {"TwoByteCharacter", "\xc3\xa9", {{0xC3, 0xE9}}},
    {"ThreeByteCharacter", "\xe2\x82\xac", {{0xE2, 0x20AC}}},
    {"FourByteCharacter", "\xf0\x9f\x98\x80", {{0xF0, 0x1F600}}},
    {"LeadWithoutItsContinuation", "\xc3" "b", {{0xC3, -1}, {'b', 'b'}}},
    {"OverlongTakesItsContinuations", "\xe0\x80\xaf" "b", {{0xE0, -1}, {'b', 'b'}}},
    {"Surrogate", "\xed\xa0\x80", {{0xED, -1}}},
    {"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", {{0xF4, -1}}},
    // C0h, C1h and F5h-FFh start no character: the bytes after them are
    // keys of their own.
    {"C0LeadsNothing", "\xc0\xaf", {{0xC0, -1}, {0xAF, -1}}},
    {"C1LeadsNothing", "\xc1\xbf", {{0xC1, -1}, {0xBF, -1}}},
    {"F5LeadsNothing", "\xf5\x80", {{0xF5, -1}, {0x80, -1}}},
    {"LoneContinuation", "\x80" "a", {{0x80, -1}, {'a', 'a'}}},
    {"EscapeSequence", "\x1b[1;5A" "x", {{0x1B, -1}, {'x', 'x'}}},
    {"AltWithAKey", "\x1bx", {{0x1B, -1}}},
    // Nothing after it: the Esc key itself, which the line editor acts on.
    {"EscAlone", "a\x1b", {{'a', 'a'}, {0x1B, 0x1B}}},
};

class KeyFromTerminal : public ::testing::TestWithParam<Typed> {};

TEST_P(KeyFromTerminal, TakesTheBytesOfOneKeyPress) {
    EXPECT_EQ(keys_read(GetParam().bytes, true), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Bytes, KeyFromTerminal, ::testing::ValuesIn(FROM_A_TERMINAL),
                         [](const ::testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

TEST(KeyFromPipe, EveryByteIsAKeyAndItsOwnCharacter) {
    const std::vector<Key> expected = {{0xC3, 0xC3}, {0xA9, 0xA9}, {0x1B, 0x1B}, {'[', '['}, {'A', 'A'}};
    EXPECT_EQ(keys_read("\xc3\xa9\x1b[A", false), expected);
}

}  // namespace
