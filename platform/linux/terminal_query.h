// Asking the terminal whether it takes 24-bit colour, where its terminfo
// entry and COLORTERM do not say (tmux, screen, a terminal over SSH):
// XTGETTCAP (DCS + q) for the capabilities RGB and Tc, then the primary
// device attributes (DA1, CSI c), which every terminal answers, so that
// this answer ends the wait at once when the others do not come. The
// answers come on standard input, through its one reader (input.cpp),
// which takes them out with TerminalAnswerFilter (terminal_answers.cpp, a
// pure rule) for the rest of the run: whole or in pieces, early or late,
// in 7-bit or 8-bit form, an answer is never a key.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The query, and the longest wait for its answers: a terminal that answers
// nothing at all costs no more than this.
extern const char TERMINAL_COLOUR_QUERY[];
enum : int { TERMINAL_ANSWER_WAIT_MS = 20 };

// What the answers taken out so far said.
struct TerminalAnswers {
    bool direct_colour = false;      // RGB or Tc, answered as valid
    bool device_attributes = false;  // the DA1 answer, which comes last
    unsigned capabilities = 0;       // XTGETTCAP answers, valid or not
};

// Takes the terminal's answers out of the bytes it sends, keeping every
// other byte (the keys typed meanwhile) in order. An answer is
//   DCS 0|1 + r ... ST   (XTGETTCAP; DCS is ESC P or 90h, ST ESC \, 9Ch
//                         or BEL), its text any of 20h-7Eh, or
//   CSI ? ... final      (DA1 when the final byte is c; CSI is ESC [ or
//                         9Bh), parameters and intermediates 20h-3Fh.
// No key sends either. Once its introducer has come whole (ESC P 1 + r,
// ESC [ ?), the rest is the answer's, however long it takes and however
// long it is; a byte that cannot belong to it (another control, a byte
// from 80h) cuts it there and is taken afresh. Bytes that may begin an
// introducer (ESC, ESC P 1 +, 9Bh ...) are held back until the next byte
// tells, or until the reader gives them up as keys (release): the Esc key,
// Alt+P. 90h and 9Bh inside a UTF-8 character are its continuation bytes.
class TerminalAnswerFilter {
public:
    enum : unsigned { MOST_HELD = 4 };  // ESC P 1 +
    // Takes bytes[0, length) and writes the keys among them, held bytes
    // given up first, to `keys` (room for length + MOST_HELD); returns
    // how many. `*given_up_first` is how many of those keys, at their
    // start, are bytes held back from before this call.
    size_t take(const uint8_t* bytes, size_t length, uint8_t* keys, size_t* given_up_first = nullptr);
    // Gives up the bytes held back as keys (room for MOST_HELD); returns
    // how many.
    size_t release(uint8_t* keys);
    bool holding() const { return held_count_ != 0; }
    // Whether every answer to the query has come: both capabilities and
    // the device attributes.
    bool all_answered() const { return answers_.capabilities >= 2 && answers_.device_attributes; }
    const TerminalAnswers& answers() const { return answers_; }

private:
    enum class State : uint8_t {
        KEYS, ESC, DCS_VALIDITY, DCS_PLUS, DCS_R, CSI_QUESTION,  // held
        DCS_TEXT, DCS_TEXT_ESC, CSI_TEXT,                        // inside
    };
    // Takes one byte; appends the keys it makes to keys[*count].
    void take_byte(uint8_t byte, uint8_t* keys, size_t* count);
    void hold(uint8_t byte, State next);
    void give_up_held(uint8_t* keys, size_t* count);
    void end_capability();

    State state_ = State::KEYS;
    uint8_t held_[MOST_HELD];
    unsigned held_count_ = 0;
    unsigned utf8_continuations_ = 0;  // still to come in the character typed
    bool capability_valid_ = false;
    // The start of the capability's text after "+r": its name in hex.
    enum : unsigned { NAME_KEPT = 7 };
    uint8_t name_[NAME_KEPT];
    unsigned name_length_ = 0;
    TerminalAnswers answers_;
    // While a call takes bytes: whether the bytes held from before it (how
    // many) are still held, and how many of them it gave up.
    bool held_from_before_ = false;
    unsigned held_before_count_ = 0;
    size_t given_up_from_before_ = 0;
};

// How long bytes held back may wait for the next one before they are keys:
// while the terminal may still be answering (from the query until every
// answer has come, TERMINAL_ANSWERS_LATE_MS at most), long enough for an
// answer in pieces over a slow link; after, as long as a key's bytes may
// take (INPUT_SAME_KEY_WITHIN_MS).
enum : int { TERMINAL_ANSWER_PIECES_WITHIN_MS = 500, TERMINAL_ANSWERS_LATE_MS = 3000 };
int terminal_answer_hold_ms(uint64_t ms_since_query, bool all_answered);

// Where standard input and output are one terminal: writes the query and
// waits at most TERMINAL_ANSWER_WAIT_MS for the answers, keeping the keys
// that come meanwhile for the reader. Elsewhere false at once.
bool terminal_says_it_takes_24_bit_colour();
