// The terminal's modes (terminal.cpp): set at start, restored on every way
// out.
#pragma once

// Whether standard input (0), output (1) or error (2) is a terminal: the
// system is asked once, the answer kept.
bool stream_is_terminal(int descriptor);
// Tests and fuzzing only: takes the stream for a terminal (1) or not (0),
// or asks the system again (-1).
void stream_is_terminal_for_tests(int descriptor, int as_terminal);

void terminal_take_over();
void terminal_restore();
// Extra text written to the terminal when it is restored (for example to
// show a hidden cursor); async-signal-safe to use, set once.
void terminal_set_restore_sequence(const char* sequence);
// Whether the program holds the terminal: from terminal_take_over to the
// restoration (or the suspension).
bool terminal_taken_over();
// The sequence that sets the terminal's title, the earlier one kept on the
// title stack first (titles.cpp): written again after a resumption, and
// undone (the earlier title given back) at every restoration. Set it after
// writing it; async-signal-safe to use.
void terminal_set_title_sequence(const char* sequence);
// How many times the program was resumed after a suspension (Ctrl-Z, then
// fg); a wait for input that a resumption interrupts ends early, so that
// what is on the screen can be drawn again.
unsigned terminal_resumptions();
