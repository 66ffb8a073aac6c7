// Asking the terminal whether it takes 24-bit colour, where its terminfo
// entry and COLORTERM do not say (tmux, screen, a terminal over SSH):
// XTGETTCAP (DCS + q) for the capabilities RGB and Tc, then the primary
// device attributes (DA1, CSI c), which every terminal answers, so that
// this answer ends the wait at once when the others do not come. The
// answers come on standard input, through its one reader (input.cpp).
#pragma once
#include <stddef.h>
#include <stdint.h>

// The query, and the longest wait for its answers: a terminal that answers
// nothing at all costs no more than this.
extern const char TERMINAL_COLOUR_QUERY[];
enum : int { TERMINAL_ANSWER_WAIT_MS = 20 };

// What the answers among bytes read from the terminal said.
struct TerminalAnswers {
    bool direct_colour = false;       // RGB or Tc, answered as valid
    bool device_attributes = false;   // the DA1 answer, which comes last
};

// Takes the whole answers out of bytes[0, length) (a DCS string up to ST
// or BEL, a DA1 answer CSI ? ... c), keeps every other byte in order (keys
// typed meanwhile) and returns how many remain. An answer cut short at the
// end stays, as the rest may follow.
size_t take_terminal_answers(uint8_t* bytes, size_t length, TerminalAnswers* answers);

// Where standard input and output are one terminal: writes the query and
// waits at most TERMINAL_ANSWER_WAIT_MS for the answers, keeping the keys
// that come meanwhile for the reader. Answers that come after the wait are
// taken out of the input as they come, never read as keys. Elsewhere false
// at once.
bool terminal_says_it_takes_24_bit_colour();
