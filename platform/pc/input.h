// Standard input, which each hosted platform supplies (input.cpp there),
// read through one reader: the typed line and the key presses. Bytes are
// taken one at a time.
#pragma once

enum : int { INPUT_END = -1, INPUT_TIMEOUT = -2 };
bool input_is_terminal();
// Whether the keys of the display that shows mode 13h come through this
// input as well (the page, whose keys are one queue), so that a key wait
// can sleep on the input alone until a key comes.
bool input_carries_display_keys();
// Waits up to timeout_ms for a byte (-1: without limit). Returns the byte,
// INPUT_END at end of input, or INPUT_TIMEOUT: nothing came in time, or the
// program was resumed after a suspension (Ctrl-Z, fg) during the wait. An
// input that cannot be read ends the run with its report (standard_streams.h).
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
// Returns false when nothing followed: the Esc key alone.
bool input_skip_escape_sequence();
// One key: a byte, or from a terminal the bytes that it sends for one key
// press, taken whole. An ESC takes its escape sequence with it; a UTF-8
// lead byte (C2h-F4h) takes the bytes that continue its character, up to
// the first that cannot (left for the next read).
struct InputKey {
    int first_byte;   // the key's first byte, INPUT_END or INPUT_TIMEOUT
    long code_point;  // what it types: the byte itself below 80h or from a
                      // pipe (1Bh for the Esc key alone); the character's
                      // code point; -1 for an escape sequence or bytes that
                      // are no well-formed character
};
InputKey input_read_key(int timeout_ms);
