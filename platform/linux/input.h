// What Linux's standard input (input.cpp) offers beyond platform/pc/input.h:
// what a display needs to sleep on its own events and on the input at
// once, and a reset for tests and fuzzing, which put one standard input
// after another in place (the program never calls that).
#pragma once

// 0 when the reader has something now (bytes read ahead, the input's
// end), else how long bytes held back (the start of a terminal's answer,
// terminal_query.h) may wait before they are keys, in ms, or -1 when none
// are. Beyond that, standard input's descriptor becoming readable is the
// sign that the reader has something.
int input_ms_until_reader_due();

// Sleeps until the reader has something, timeout_ms passes (-1: no
// limit), or a signal is handled. `woken` is asked with SIGWINCH, SIGCONT
// and SIGTSTP held off, and the sleep lets them in, so that a resize or a
// resumption that came just before it ends it as well as one during it.
void input_sleep(int timeout_ms, bool (*woken)());

// Forgets what was read ahead and the end of input, so that a new standard
// input can be put in place; as_terminal 1 or 0 says whether to take it for
// a terminal, -1 asks the system again.
void input_reset_for_tests(int as_terminal);
