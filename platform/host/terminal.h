// The terminal's modes (terminal.cpp): set at start, restored on every way
// out.
#pragma once

void terminal_take_over();
void terminal_restore();
// Extra text written to the terminal when it is restored (for example to
// show a hidden cursor); async-signal-safe to use, set once.
void terminal_set_restore_sequence(const char* sequence);
