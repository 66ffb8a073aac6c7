// Standard input: the one reader through which every byte the program takes
// from outside arrives (the typed line, the key presses and the terminal's
// answers to the colour query, terminal_query.h). It keeps a small
// read-ahead buffer and never blocks longer than asked.
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/input.h"
#include "platform/linux/standard_streams.h"
#include "platform/linux/terminal.h"
#include "platform/linux/terminal_query.h"
#include "platform/pc/console.h"
#include "platform/pc/input.h"
#include "platform/pc/wall_clock.h"

static uint8_t read_ahead[4096];
static unsigned read_ahead_start;
static unsigned read_ahead_end;
static bool input_ended;
static bool line_feed_to_skip;
// The terminal was asked, and its answers had not all come in time.
static bool terminal_answers_owed;
bool input_is_terminal() { return stream_is_terminal(STDIN_FILENO); }

// The window's keys come through SDL, apart from standard input.
bool input_carries_display_keys() { return false; }

void input_skip_one_line_feed() { line_feed_to_skip = true; }

// A read that fails (a folder, a closed stream) ends the run with its
// report, on a line of its own on a terminal.
[[noreturn]] static void end_for_unreadable_input(int error_number) {
    if (console_is_terminal() && console_column() != 0) {
        console_put_byte(0x0A);
        console_put_byte(0x0D);
        console_flush();
    }
    end_for_failed_stream(StandardStream::INPUT, error_number);
}

// Waits with poll, so that a non-blocking input (as some parents leave it)
// is waited on as a blocking one is, and never taken for its end.
static bool fill_read_ahead(int timeout_ms) {
    if (input_ended) return false;
    // What the program wrote before it waits for input is shown first,
    // as a prompt on DOS is, also when the output is a pipe.
    console_flush();
    const uint64_t deadline_ns = wall_clock_ns() + (timeout_ms > 0 ? timeout_ms * 1'000'000ull : 0);
    // A resumption after a suspension ends the wait: the caller redraws.
    const unsigned resumptions_before = terminal_resumptions();
    for (;;) {
        int wait_ms = timeout_ms;
        if (timeout_ms > 0) {
            const uint64_t now_ns = wall_clock_ns();
            wait_ms = now_ns < deadline_ns ? static_cast<int>((deadline_ns - now_ns + 999'999) / 1'000'000) : 0;
        }
        pollfd watched = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&watched, 1, wait_ms);
        if (ready < 0 && errno == EINTR && terminal_resumptions() != resumptions_before) return false;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        ssize_t got = read(STDIN_FILENO, read_ahead, sizeof read_ahead);
        if (got < 0 && errno == EINTR && terminal_resumptions() != resumptions_before) return false;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (timeout_ms == 0) return false;
            continue;
        }
        if (got < 0) end_for_unreadable_input(errno);
        if (got == 0) {
            input_ended = true;
            return false;
        }
        read_ahead_start = 0;
        read_ahead_end = static_cast<unsigned>(got);
        if (terminal_answers_owed) {
            TerminalAnswers late;
            read_ahead_end = static_cast<unsigned>(take_terminal_answers(read_ahead, read_ahead_end, &late));
            if (late.device_attributes) terminal_answers_owed = false;
            if (read_ahead_end == 0) continue;  // answers alone: wait on
        }
        return true;
    }
}

// The next byte without taking it, or INPUT_END / INPUT_TIMEOUT.
int input_peek_byte(int timeout_ms) {
    for (;;) {
        if (read_ahead_start == read_ahead_end && !fill_read_ahead(timeout_ms))
            return input_ended ? INPUT_END : INPUT_TIMEOUT;
        uint8_t byte = read_ahead[read_ahead_start];
        if (line_feed_to_skip) {
            line_feed_to_skip = false;
            if (byte == 0x0A) {
                ++read_ahead_start;
                continue;
            }
        }
        return byte;
    }
}

int input_read_byte(int timeout_ms) {
    int byte = input_peek_byte(timeout_ms);
    if (byte >= 0) ++read_ahead_start;
    return byte;
}

// ESC [ and ESC O start a control sequence: parameter and intermediate
// bytes (20h-3Fh) up to one final byte (40h-7Eh). A byte of any other kind
// (a control character, DEL, a byte from 80h) cannot belong to the
// sequence: the sequence is cut before it, and it is the next key. The
// Linux console's F1 to F5 send ESC [ [ and a letter.
bool input_skip_escape_sequence() {
    int next = input_read_byte(INPUT_SAME_KEY_WITHIN_MS);
    if (next < 0) return false;              // ESC alone
    if (next != '[' && next != 'O') return true;  // Alt with a key
    if (next == '[' && input_peek_byte(INPUT_SAME_KEY_WITHIN_MS) == '[') {
        input_read_byte(0);
        int letter = input_peek_byte(INPUT_SAME_KEY_WITHIN_MS);
        if (letter >= 0x40 && letter <= 0x7E) input_read_byte(0);
        return true;
    }
    for (;;) {
        int byte = input_peek_byte(INPUT_SAME_KEY_WITHIN_MS);
        if (byte < 0x20 || byte > 0x7E) return true;
        input_read_byte(0);
        if (byte >= 0x40) return true;  // the final byte
    }
}

// Decodes the UTF-8 character that starts with lead_byte into its code
// point; returns -1 when the bytes are not a well-formed character (an
// overlong form, a surrogate, beyond U+10FFFF, or cut short). A byte that
// cannot continue the character is left for the next read.
static long read_utf8_character(uint8_t lead_byte) {
    int continuation_bytes;
    long code_point;
    long smallest;
    if (lead_byte >= 0xC2 && lead_byte < 0xE0) { continuation_bytes = 1; code_point = lead_byte & 0x1F; smallest = 0x80; }
    else if (lead_byte >= 0xE0 && lead_byte < 0xF0) { continuation_bytes = 2; code_point = lead_byte & 0x0F; smallest = 0x800; }
    else if (lead_byte >= 0xF0 && lead_byte < 0xF5) { continuation_bytes = 3; code_point = lead_byte & 0x07; smallest = 0x10000; }
    else return -1;
    for (int k = 0; k < continuation_bytes; ++k) {
        int byte = input_peek_byte(INPUT_SAME_KEY_WITHIN_MS);
        if (byte < 0 || (byte & 0xC0) != 0x80) return -1;
        input_read_byte(0);
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    if (code_point < smallest || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF))
        return -1;
    return code_point;
}

InputKey input_read_key(int timeout_ms) {
    int byte = input_read_byte(timeout_ms);
    if (byte < 0x80 || !input_is_terminal()) {
        if (byte == 0x1B && input_is_terminal()) return {byte, input_skip_escape_sequence() ? -1 : 0x1B};
        return {byte, byte};
    }
    return {byte, read_utf8_character(static_cast<uint8_t>(byte))};
}

const char TERMINAL_COLOUR_QUERY[] = "\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\\x1b[c";

// Whether a DCS string's content ("1+r" and the capability's name in
// hexadecimal, then "=" and its value for a string) says RGB or Tc is there.
static bool says_direct_colour(const uint8_t* content, size_t length) {
    static const char* const NAMES[] = {"1+r524742", "1+r5463"};
    for (const char* name : NAMES) {
        const size_t name_length = strlen(name);
        if (length >= name_length && memcmp(content, name, name_length) == 0 &&
            (length == name_length || content[name_length] == '='))
            return true;
    }
    return false;
}

size_t take_terminal_answers(uint8_t* bytes, size_t length, TerminalAnswers* answers) {
    size_t kept = 0;
    for (size_t k = 0; k < length;) {
        size_t end = 0;  // past a whole answer at k, or 0
        bool cut_short = false;
        if (bytes[k] == 0x1B && k + 1 < length && bytes[k + 1] == 'P') {
            size_t stop = k + 2;
            while (stop < length && bytes[stop] != 0x07 &&
                   !(bytes[stop] == 0x1B && stop + 1 < length && bytes[stop + 1] == '\\'))
                ++stop;
            if (stop < length) {  // at BEL or ST
                if (says_direct_colour(bytes + k + 2, stop - k - 2)) answers->direct_colour = true;
                end = stop + (bytes[stop] == 0x07 ? 1 : 2);
            } else {
                cut_short = true;
            }
        } else if (bytes[k] == 0x1B && k + 2 < length && bytes[k + 1] == '[' && bytes[k + 2] == '?') {
            size_t stop = k + 3;
            while (stop < length && ((bytes[stop] >= '0' && bytes[stop] <= '9') || bytes[stop] == ';')) ++stop;
            if (stop < length && bytes[stop] == 'c') {
                answers->device_attributes = true;
                end = stop + 1;
            } else if (stop == length) {
                cut_short = true;
            }
        } else if (bytes[k] == 0x1B && k + 2 >= length && (k + 1 == length || bytes[k + 1] == 'P' || bytes[k + 1] == '[')) {
            cut_short = true;
        }
        if (cut_short) {
            memmove(bytes + kept, bytes + k, length - k);
            return kept + (length - k);
        }
        if (end != 0) {
            k = end;
            continue;
        }
        bytes[kept++] = bytes[k++];
    }
    return kept;
}

static bool one_terminal_device(int descriptor, int other) {
    struct stat one, two;
    return fstat(descriptor, &one) == 0 && fstat(other, &two) == 0 && S_ISCHR(one.st_mode) &&
           S_ISCHR(two.st_mode) && one.st_rdev == two.st_rdev;
}

bool terminal_says_it_takes_24_bit_colour() {
    if (!stream_is_terminal(STDIN_FILENO) || !stream_is_terminal(STDOUT_FILENO) ||
        !one_terminal_device(STDIN_FILENO, STDOUT_FILENO) || input_ended)
        return false;
    console_flush();
    standard_output_write(TERMINAL_COLOUR_QUERY, sizeof TERMINAL_COLOUR_QUERY - 1);
    const uint64_t deadline_ns = wall_clock_ns() + TERMINAL_ANSWER_WAIT_MS * 1'000'000ull;
    TerminalAnswers answers;
    for (;;) {
        // Keys typed before the answers stay ahead of them, for the reader.
        memmove(read_ahead, read_ahead + read_ahead_start, read_ahead_end - read_ahead_start);
        read_ahead_end -= read_ahead_start;
        read_ahead_start = 0;
        read_ahead_end = static_cast<unsigned>(take_terminal_answers(read_ahead, read_ahead_end, &answers));
        if (answers.device_attributes) return answers.direct_colour;
        const uint64_t now_ns = wall_clock_ns();
        if (now_ns >= deadline_ns || read_ahead_end == sizeof read_ahead) break;
        pollfd watched = {STDIN_FILENO, POLLIN, 0};
        const int wait_ms = static_cast<int>((deadline_ns - now_ns + 999'999) / 1'000'000);
        if (poll(&watched, 1, wait_ms) <= 0) continue;
        const ssize_t got = read(STDIN_FILENO, read_ahead + read_ahead_end, sizeof read_ahead - read_ahead_end);
        if (got > 0) read_ahead_end += static_cast<unsigned>(got);
        else if (got == 0) input_ended = true;
        if (got == 0) break;
    }
    terminal_answers_owed = true;
    return answers.direct_colour;
}

void input_reset_for_tests(int as_terminal) {
    read_ahead_start = read_ahead_end = 0;
    input_ended = false;
    line_feed_to_skip = false;
    stream_is_terminal_for_tests(STDIN_FILENO, as_terminal);
}
