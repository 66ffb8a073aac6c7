// The terminal's answers to the colour query taken out of what it sends,
// the keys typed meanwhile kept in their order: whole or in pieces (every
// cut of every case), in 7-bit or 8-bit form, long or cut short; and how
// long bytes that may begin an answer are held back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/terminal_query.h"
#include "platform/pc/input.h"

namespace {

// The digit after P tells yes from no: with 1 the cases below expect direct_colour set, with 0 the
// reply only adds to the capabilities count. The two share that form so that a case can join them
// in either order.
const std::string RGB = "\x1bP1+r524742\x1b\\";
const std::string NO_TC = "\x1bP0+r5463\x1b\\";
const std::string DA1 = "\x1b[?62;22c";

struct Outcome {
    // keys are the bytes that take let through, held those still undecided when the input ended.
    // An unfinished answer already recognised as one shows up in neither.
    std::string keys, held;
    bool direct_colour, device_attributes;
    // Counts finished capability replies, yes and no alike: RGB followed by NO_TC gives 2.
    unsigned capabilities;
};

// The bytes given to the filter in pieces cut at `cuts` (increasing).
Outcome filtered(const std::string& bytes, const std::vector<size_t>& cuts) {
    // A new filter for each call, so state passes between the pieces of one input but not from one
    // input to the next.
    TerminalAnswerFilter filter;
    Outcome outcome{};
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    // The closing end makes the last piece run to the end of the input; with no cuts it is the
    // only piece, and empty input still makes one call of length 0.
    ends.push_back(bytes.size());
    for (size_t end : ends) {
        // A call can return more bytes than it was given, because bytes held from earlier pieces
        // come out first: Esc and then x in two pieces gives 0 keys, then 2 from a piece of 1.
        // Hence the extra room of MOST_HELD.
        std::vector<uint8_t> keys(end - from + TerminalAnswerFilter::MOST_HELD);
        const size_t count = filter.take(reinterpret_cast<const uint8_t*>(bytes.data()) + from, end - from, keys.data());
        EXPECT_LE(count, keys.size());
        outcome.keys.append(keys.begin(), keys.begin() + count);
        from = end;
    }
    // What is held at the end, as the reader gives it up.
    uint8_t held[TerminalAnswerFilter::MOST_HELD];
    // Asked before release, which empties the hold and would make the answer false each time.
    const bool holding = filter.holding();
    outcome.held.assign(held, held + filter.release(held));
    // holding must agree with what release gives. After Esc P1+r5247 both say nothing is held,
    // since those bytes are already known to belong to an answer and can no longer become keys.
    EXPECT_EQ(holding, !outcome.held.empty());
    outcome.direct_colour = filter.answers().direct_colour;
    outcome.device_attributes = filter.answers().device_attributes;
    outcome.capabilities = filter.answers().capabilities;
    return outcome;
}

struct Case {
    const char* what;
    std::string bytes, keys, held;
    bool direct_colour, device_attributes;
    unsigned capabilities;
};

// The rows fix where bytes stop being possible keys: Esc P1+ is still held and can be given back,
// while one more byte, r, makes it an answer whose bytes are dropped even if it is cut short. A
// cut answer is not counted, and the byte that cut it is kept as a key or starts a new sequence.
// Literals such as "\x90" "1" are split because a hex escape would otherwise take in the digits
// after it.
const Case CASES[] = {
    {"nothing", "", "", "", false, false, 0},
    {"keys alone", "ab\x1b[A\x1bOP\x1b[1;2P", "ab\x1b[A\x1bOP\x1b[1;2P", "", false, false, 0},
    {"DA1 alone", "\x1b[?1;2c", "", "", false, true, 0},
    {"RGB, not Tc, DA1", RGB + NO_TC + DA1, "", "", true, true, 2},
    {"neither", "\x1bP0+r524742\x1b\\" + NO_TC + "\x1b[?62c", "", "", false, true, 2},
    {"Tc with a value", "\x1bP1+r5463=31\x1b\\\x1b[?62c", "", "", true, true, 1},
    {"RGB with a value", "\x1bP1+r524742=382C382C38\x1b\\", "", "", true, false, 1},
    {"ended by BEL", "\x1bP1+r524742\x07", "", "", true, false, 1},
    {"ended by 8-bit ST", "\x1bP1+r524742\x9c", "", "", true, false, 1},
    {"another capability", "\x1bP1+r52474\x1b\\\x1bP1+r5247420\x1b\\", "", "", false, false, 2},
    {"empty, as some terminals answer", "\x1bP0+r\x1b\\", "", "", false, false, 1},
    {"8-bit answers", "\x90" "1+r524742\x9c\x90" "0+r5463\x9c\x9b?62c", "", "", true, true, 2},
    {"DA1 first, then the others", DA1 + RGB + NO_TC, "", "", true, true, 2},
    {"another report of the terminal", "\x1b[?2004;1$y", "", "", false, false, 0},
    {"a long answer", "\x1bP1+r524742=" + std::string(100000, 'A') + "\x1b\\" + DA1, "", "", true, true, 1},
    {"a long answer of any text", "\x1bP1+r" + std::string(100000, 'x') + "\x1b\\k", "k", "", false, false, 1},
    {"keys before, between and after", "a" + RGB + "b" + DA1 + "c", "abc", "", true, true, 1},
    {"Esc at the end is held", "x\x1b", "x", "\x1b", false, false, 0},
    {"the start of an introducer is held", "x\x1bP1+", "x", "\x1bP1+", false, false, 0},
    {"8-bit introducers are held", "x\x90" "1", "x", "\x90" "1", false, false, 0},
    {"8-bit CSI is held", "x\x9b", "x", "\x9b", false, false, 0},
    {"an answer under way holds no key", "x\x1bP1+r5247", "x", "", false, false, 0},
    {"DA1 under way", "x\x1b[?62;2", "x", "", false, false, 0},
    {"inside an answer, Esc waits for its backslash", "\x1bP1+r524742\x1b", "", "", false, false, 0},
    {"Alt+P and keys", "\x1bPx\x1bP\x1b", "\x1bPx\x1bP", "\x1b", false, false, 0},
    {"Alt+P, 1 and keys", "\x1bP1x\x1bP1+x", "\x1bP1x\x1bP1+x", "", false, false, 0},
    {"Esc Esc", "\x1b\x1b[A", "\x1b\x1b[A", "", false, false, 0},
    {"the line's unknown sequences", "\x1b[99;99~\x1b[[A\x1bOZ\x1b[<0;10;5M", "\x1b[99;99~\x1b[[A\x1bOZ\x1b[<0;10;5M", "", false, false, 0},
    {"an answer cut by a control", "\x1bP1+r5247\rk", "\rk", "", false, false, 0},
    {"an answer cut by a new one", "\x1bP1+r5247\x1bP1+r5463\x1b\\", "", "", true, false, 1},
    {"an answer cut by Esc and a key", "\x1bP1+r5247\x1bk", "\x1bk", "", false, false, 0},
    {"DA1 cut by a control", "\x1b[?62\x7f", "\x7f", "", false, false, 0},
    {"90h and 9Bh continue UTF-8 characters",
     "\xcf\x90" "1+r\xc8\x9b?62c\xe2\x80\x9b", "\xcf\x90" "1+r\xc8\x9b?62c\xe2\x80\x9b", "", false, false, 0},
    {"a lone 9Ch is a key", "\x9c", "\x9c", "", false, false, 0},
    {"after a character, an 8-bit answer", "\xc3\xa9\x9b?62c", "\xc3\xa9", "", false, true, 0},
};

TEST(TerminalAnswers, TakenOutKeysKeptWhateverThePieces) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        const Outcome whole = filtered(c.bytes, {});
        EXPECT_EQ(whole.keys, c.keys);
        EXPECT_EQ(whole.held, c.held);
        EXPECT_EQ(whole.direct_colour, c.direct_colour);
        EXPECT_EQ(whole.device_attributes, c.device_attributes);
        EXPECT_EQ(whole.capabilities, c.capabilities);
        // The two answers of 100000 bytes are tried whole only; cutting them at each place would
        // filter the full text some 100000 times over.
        if (c.bytes.size() > 1000) continue;
        // Every cut in two, and byte by byte, gives the same.
        std::vector<std::vector<size_t>> cuttings;
        std::vector<size_t> every_byte;
        // Cuts run from 1 to size - 1, so neither piece is empty: three bytes give the cuttings
        // {1} and {2}, and {1, 2} for byte by byte.
        for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
            cuttings.push_back({cut});
            every_byte.push_back(cut);
        }
        cuttings.push_back(every_byte);
        for (const std::vector<size_t>& cuts : cuttings) {
            const Outcome pieces = filtered(c.bytes, cuts);
            EXPECT_EQ(pieces.keys, c.keys) << "cut at " << cuts[0] << " of " << cuts.size();
            EXPECT_EQ(pieces.direct_colour, c.direct_colour);
            EXPECT_EQ(pieces.device_attributes, c.device_attributes);
        }
    }
}

// Whether `part` is `whole` with bytes left out, the rest in order.
bool is_subsequence(const std::string& part, const std::string& whole) {
    // k is how much of part has been found so far. Taking the earliest match is enough: "ac" in
    // "abc" moves k to 1, leaves it at b, then reaches 2 and passes, while "ca" stops at 1 and
    // fails. An empty part passes.
    size_t k = 0;
    for (char byte : whole)
        if (k < part.size() && part[k] == byte) ++k;
    return k == part.size();
}

// Strings of the bytes that answers and keys are made of, cut anywhere:
// the pieces never change what is kept, and what is kept is the input
// with bytes left out, in its order.
TEST(TerminalAnswers, AnyBytesAnyCutsTheSameKeysInTheirOrder) {
    const char ALPHABET[] = "\x1bP[?01+r5247c\\\x07\x90\x9b\x9c\xc3\xa9x\r;=";
    // Leaves out the closing zero of the literal, so no NUL is drawn.
    const size_t letters = sizeof ALPHABET - 1;
    // A fixed seed gives the same strings in each run, so a failure can be repeated.
    uint32_t random = 12345;
    const auto next = [&](uint32_t below) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
        random = random * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat after short
        // periods. The first draw from 12345 gives 54236, and 54236 % 40 makes the first string 36
        // bytes long. below must not be 0.
        return (random >> 16) % below;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const uint32_t length = next(40);
        for (uint32_t k = 0; k < length; ++k) bytes += ALPHABET[next(letters)];
        // Filled in rising order, as filtered needs: an end before the previous one would make the
        // unsigned piece length wrap.
        std::vector<size_t> cuts;
        for (size_t cut = 1; cut < bytes.size(); ++cut)
            if (next(4) == 0) cuts.push_back(cut);
        // Random strings have no expected result written down, so the uncut run serves as the
        // reference for the cut one.
        const Outcome whole = filtered(bytes, {});
        const Outcome pieces = filtered(bytes, cuts);
        EXPECT_EQ(pieces.keys, whole.keys) << ::testing::PrintToString(bytes);
        EXPECT_EQ(pieces.held, whole.held) << ::testing::PrintToString(bytes);
        EXPECT_EQ(pieces.device_attributes, whole.device_attributes);
        EXPECT_EQ(pieces.direct_colour, whole.direct_colour);
        // held goes after keys because undecided bytes are the last of the input; joined so, they
        // must still follow its order.
        EXPECT_TRUE(is_subsequence(whole.keys + whole.held, bytes)) << ::testing::PrintToString(bytes);
    }
}

TEST(TerminalAnswers, HeldBytesReleasedAsKeysAndTheFilterGoesOn) {
    TerminalAnswerFilter filter;
    uint8_t keys[16];
    EXPECT_EQ(filter.take(reinterpret_cast<const uint8_t*>("\x1bP"), 2, keys), 0u);
    // Stops the test on a wrong count, since the next line reads two bytes from keys.
    ASSERT_EQ(filter.release(keys), 2u);
    EXPECT_EQ(std::string(keys, keys + 2), "\x1bP");
    EXPECT_FALSE(filter.holding());
    // The next bytes start afresh: an answer after the Alt+P is taken out.
    const std::string next = "1+r" + RGB + "k";
    // With Esc P released, 1+r can no longer complete an introducer and comes out as three keys;
    // RGB is then taken out and k makes the fourth.
    const size_t count = filter.take(reinterpret_cast<const uint8_t*>(next.data()), next.size(), keys);
    EXPECT_EQ(std::string(keys, keys + count), "1+rk");
    EXPECT_TRUE(filter.answers().direct_colour);
}

// Which keys, at the start of a call's keys, were held from before it: the
// reader ends a key after them when they waited longer than a key's bytes.
TEST(TerminalAnswers, KeysHeldFromBeforeAreCounted) {
    struct GivenUpCase {
        std::string before, now, keys;
        // How many bytes at the front of keys came from the call before, not from this one.
        size_t given_up_first;
    };
    // Esc P and then 1x returns four keys, the first two of them held, so 2. Where the held bytes
    // turn out to begin an answer they are dropped and the number is 0; it is also 0 after a,
    // which the first call had already handed over.
    const GivenUpCase cases[] = {
        {"\x1b", "x", "\x1bx", 1},
        {"\x1b", "\x1b[A", "\x1b\x1b[A", 1},
        {"\x1b", "Px", "\x1bPx", 1},
        {"\x1bP", "1x", "\x1bP1x", 2},
        {"\x1b", "P1+r524742\x1b\\k", "k", 0},
        {"a", "\x1bx", "\x1bx", 0},
        {"\x1b[", "?62c\x1bx", "\x1bx", 0},
    };
    for (const GivenUpCase& c : cases) {
        TerminalAnswerFilter filter;
        uint8_t keys[64];
        filter.take(reinterpret_cast<const uint8_t*>(c.before.data()), c.before.size(), keys);
        // No row expects 99, so a call that failed to set the number would be noticed even where 0
        // is right.
        size_t given_up_first = 99;
        const size_t count =
            filter.take(reinterpret_cast<const uint8_t*>(c.now.data()), c.now.size(), keys, &given_up_first);
        EXPECT_EQ(std::string(keys, keys + count), c.keys) << c.now;
        EXPECT_EQ(given_up_first, c.given_up_first) << c.now;
    }
}

TEST(TerminalAnswers, AllAnsweredOnceBothCapabilitiesAndDa1HaveCome) {
    struct AnsweredCase {
        std::string bytes;
        bool all_answered;
    };
    // A refusal counts as an answer, so RGB with NO_TC and DA1 is complete in either order. DA1
    // after RGB alone is not enough, nor are both capabilities without DA1.
    const AnsweredCase cases[] = {
        {RGB + NO_TC + DA1, true}, {DA1 + RGB + NO_TC, true}, {RGB + DA1, false}, {DA1, false}, {RGB + NO_TC, false},
    };
    for (const AnsweredCase& c : cases) {
        TerminalAnswerFilter filter;
        std::vector<uint8_t> keys(c.bytes.size() + TerminalAnswerFilter::MOST_HELD);
        filter.take(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), keys.data());
        EXPECT_EQ(filter.all_answered(), c.all_answered) << c.bytes.size();
    }
}

TEST(TerminalAnswers, HeldLongWhileAnswersMayComeThenAsAKey) {
    struct HoldCase {
        uint64_t ms_since_query;
        bool all_answered;
        int hold_ms;
    };
    // The late limit itself belongs to the short wait: one millisecond earlier the long one still
    // holds. Once everything is answered the short wait applies at any time, even at 0.
    const HoldCase cases[] = {
        {0, false, TERMINAL_ANSWER_PIECES_WITHIN_MS},
        {TERMINAL_ANSWERS_LATE_MS - 1, false, TERMINAL_ANSWER_PIECES_WITHIN_MS},
        {TERMINAL_ANSWERS_LATE_MS, false, INPUT_SAME_KEY_WITHIN_MS},
        {0, true, INPUT_SAME_KEY_WITHIN_MS},
        {100000, true, INPUT_SAME_KEY_WITHIN_MS},
    };
    for (const HoldCase& c : cases)
        EXPECT_EQ(terminal_answer_hold_ms(c.ms_since_query, c.all_answered), c.hold_ms) << c.ms_since_query;
    // Pieces of an answer over a slow link wait longer than a key's bytes.
    EXPECT_GT(TERMINAL_ANSWER_PIECES_WITHIN_MS, INPUT_SAME_KEY_WITHIN_MS);
}

}  // namespace
