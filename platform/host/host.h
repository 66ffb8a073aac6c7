// Services shared between the parts of the Linux model of the PC. The core
// never includes this header.
#pragma once
#include <stdint.h>

// Standard input, read through one reader. Bytes are taken one at a time.
enum : int { INPUT_END = -1, INPUT_TIMEOUT = -2 };
bool input_is_terminal();
// Waits up to timeout_ms for a byte (-1: without limit). Returns the byte,
// INPUT_END at end of input, or INPUT_TIMEOUT.
int input_read_byte(int timeout_ms);
// The next byte, left for the next read; the same results as a read.
int input_peek_byte(int timeout_ms);
// A line that ended at CR swallows one LF that follows it, as CR LF is one
// line end; the next read takes care of it.
void input_skip_one_line_feed();
// A terminal sends some keys as several bytes; those that follow the first
// within this time belong to the same key.
enum : int { INPUT_SAME_KEY_WITHIN_MS = 30 };
// After an ESC from a terminal: takes the rest of the escape sequence that
// the terminal sends for one key (cursor keys, function keys, Alt+key).
void input_skip_escape_sequence();
// Tests and fuzzing only: forgets what was read ahead and the end of input,
// so that a new standard input can be put in place; as_terminal 1 or 0 says
// whether to take it for a terminal, -1 asks the system again.
void input_reset_for_tests(int as_terminal);

// The console: bytes written through DOS go through here, buffered.
bool console_is_terminal();
void console_put_byte(uint8_t byte);
void console_flush();
// The column of the cursor on the terminal, as the console has moved it.
unsigned console_column();
// Clears a terminal's screen and homes the cursor, as setting a text mode
// does on a PC; output to a pipe or file gets nothing.
void console_clear_screen();

// The terminal's modes: set at start, restored on every way out.
void terminal_take_over();
void terminal_restore();
// Extra text written to the terminal when it is restored (for example to
// show a hidden cursor); async-signal-safe to use, set once.
void terminal_set_restore_sequence(const char* sequence);

// Code page 437: the glyph of each byte as a Unicode code point, and the
// byte of a code point (-1 when the code page has none).
uint32_t cp437_to_unicode(uint8_t byte);
int unicode_to_cp437(uint32_t code_point);
