// The console, which each hosted platform supplies (console.cpp there):
// bytes written through DOS go through here, buffered, to its screen or
// standard output.
#pragma once
#include <stdint.h>

bool console_is_terminal();
void console_put_byte(uint8_t byte);
void console_flush();
// The column of the cursor on the terminal, as the console has moved it.
unsigned console_column();
// The bytes written since the last line feed (at most `capacity` of the
// first), which written again draw the cursor's line again: a prompt.
unsigned console_line_so_far(uint8_t* bytes, unsigned capacity);
// Clears a terminal's screen and homes the cursor, as setting a text mode
// does on a PC; output to a pipe or file gets nothing.
void console_clear_screen();
