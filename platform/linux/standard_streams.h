// The standard streams' failures (standard_streams.cpp): closed streams
// held at start, whole writes that wait on a non-blocking stream, and the
// end of the run when standard input cannot be read or standard output
// cannot be written.
#pragma once
#include <stddef.h>

enum class StandardStream { INPUT, OUTPUT };

// At start: a standard stream that is closed gets a placeholder that fails
// every read or write (as a closed stream does), so that no file the
// program opens takes its number. Notes too whether SIGPIPE came ignored,
// and what closes the display before a report, which must show in text
// mode.
void standard_streams_hold_closed(void (*close_display)());

// Writes every byte, waiting (poll) while a non-blocking descriptor is
// full; false with *error_number set when a write fails.
bool write_all_waiting(int descriptor, const void* bytes, size_t count, int* error_number);

// Writes every byte to standard output; a failed write ends the run.
void standard_output_write(const void* bytes, size_t count);

// Ends the run for a stream that failed with error_number: the display
// closed and the terminal given back, then one line on standard error
// (failed_stream_message) and status 1. A pipe whose reader has gone ends
// it quietly by SIGPIPE, as other programs end, unless SIGPIPE came
// ignored.
[[noreturn]] void end_for_failed_stream(StandardStream stream, int error_number);

// The report's line in the program's French, LF CR at its end, such as
// "Impossible d'ecrire sur la sortie standard: disque plein": the bytes
// written to `line` (at most line_size), without a terminating zero.
size_t failed_stream_message(StandardStream stream, int error_number, char* line, size_t line_size);
