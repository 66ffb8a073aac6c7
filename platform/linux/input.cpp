// Standard input: the one reader through which every byte the program takes
// from outside arrives (the typed line, the key presses and the terminal's
// answers to the colour query, terminal_query.h, taken out before any
// reader sees them). It keeps a small read-ahead buffer and never blocks
// longer than asked.
#include <errno.h>
#include <poll.h>
#include <signal.h>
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
// From the colour query on, the terminal's answers are taken out of what
// it sends, for the rest of the run.
static bool answers_filtered;
static TerminalAnswerFilter answer_filter;
static uint64_t asked_at_ns;
static uint64_t held_since_ns;  // when the filter last held bytes back
// Where a key begins for certain in the read-ahead: bytes held back longer
// than a key's bytes take, then given up as keys, end a key there, as they
// would have had they come straight to the reader (the Esc key, then
// another). NO_BOUNDARY: nowhere.
enum : unsigned { NO_BOUNDARY = ~0u };
static unsigned key_boundary = NO_BOUNDARY;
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

// Room in the read-ahead, at its end, for what one read may give.
static size_t room_for_a_read() {
    if (read_ahead_start == read_ahead_end) {
        read_ahead_start = read_ahead_end = 0;
        key_boundary = NO_BOUNDARY;
    }
    const size_t room = sizeof read_ahead - read_ahead_end;
    return room > TerminalAnswerFilter::MOST_HELD ? room - TerminalAnswerFilter::MOST_HELD : 0;
}

// Appends to the read-ahead what the reader is to see of bytes just read.
static void take_in(const uint8_t* bytes, size_t length) {
    if (!answers_filtered) {
        memcpy(read_ahead + read_ahead_end, bytes, length);
        read_ahead_end += static_cast<unsigned>(length);
        return;
    }
    const bool held_for_a_key = answer_filter.holding() &&
                                wall_clock_ns() - held_since_ns > INPUT_SAME_KEY_WITHIN_MS * 1'000'000ull;
    size_t given_up = 0;
    const unsigned start = read_ahead_end;
    read_ahead_end += static_cast<unsigned>(answer_filter.take(bytes, length, read_ahead + start, &given_up));
    if (held_for_a_key && given_up != 0) key_boundary = start + static_cast<unsigned>(given_up);
    if (answer_filter.holding()) held_since_ns = wall_clock_ns();
}

// How long the bytes held back may still wait for the next one (0: they
// are keys now), or -1 when none are held.
static int hold_ms_left() {
    if (!answers_filtered || !answer_filter.holding()) return -1;
    const uint64_t now_ns = wall_clock_ns();
    const uint64_t hold_ns =
        terminal_answer_hold_ms((now_ns - asked_at_ns) / 1'000'000, answer_filter.all_answered()) * 1'000'000ull;
    const uint64_t held_ns = now_ns - held_since_ns;
    return held_ns >= hold_ns ? 0 : static_cast<int>((hold_ns - held_ns + 999'999) / 1'000'000);
}

static void give_up_held_bytes() {
    read_ahead_end += static_cast<unsigned>(answer_filter.release(read_ahead + read_ahead_end));
}

int input_ms_until_reader_due() {
    if (read_ahead_start < read_ahead_end || input_ended) return 0;
    return hold_ms_left();
}

void input_sleep(int timeout_ms, bool (*woken)()) {
    int wait_ms = input_ms_until_reader_due();
    if (wait_ms == 0) return;
    if (timeout_ms >= 0 && (wait_ms < 0 || timeout_ms < wait_ms)) wait_ms = timeout_ms;
    sigset_t held_off, before;
    sigemptyset(&held_off);
    sigaddset(&held_off, SIGWINCH);
    sigaddset(&held_off, SIGCONT);
    sigaddset(&held_off, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held_off, &before);
    if (!woken()) {
        pollfd watched = {STDIN_FILENO, POLLIN, 0};
        const timespec limit = {wait_ms / 1000, (wait_ms % 1000) * 1'000'000L};
        ppoll(&watched, 1, wait_ms < 0 ? nullptr : &limit, &before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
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
    uint8_t bytes[sizeof read_ahead];
    for (;;) {
        if (hold_ms_left() == 0) give_up_held_bytes();
        if (read_ahead_start < read_ahead_end) return true;
        int wait_ms = timeout_ms;
        if (timeout_ms > 0) {
            const uint64_t now_ns = wall_clock_ns();
            wait_ms = now_ns < deadline_ns ? static_cast<int>((deadline_ns - now_ns + 999'999) / 1'000'000) : 0;
        }
        // Bytes held back become keys when their time is up, within the wait.
        const int hold_ms = hold_ms_left();
        const bool hold_ends_first = hold_ms >= 0 && (wait_ms < 0 || hold_ms < wait_ms);
        if (hold_ends_first) wait_ms = hold_ms;
        pollfd watched = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&watched, 1, wait_ms);
        if (ready < 0 && errno == EINTR && terminal_resumptions() != resumptions_before) return false;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && hold_ends_first) continue;
        if (ready == 0) return false;
        ssize_t got = read(STDIN_FILENO, bytes, room_for_a_read());
        if (got < 0 && errno == EINTR && terminal_resumptions() != resumptions_before) return false;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (wait_ms == 0 && !hold_ends_first) return false;
            continue;
        }
        if (got < 0) end_for_unreadable_input(errno);
        if (got == 0) {
            input_ended = true;
            give_up_held_bytes();  // nothing more can follow them
            return read_ahead_start < read_ahead_end;
        }
        take_in(bytes, static_cast<size_t>(got));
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
    if (read_ahead_start == key_boundary) return false;  // ESC alone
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
    answers_filtered = true;
    asked_at_ns = wall_clock_ns();
    const uint64_t deadline_ns = asked_at_ns + TERMINAL_ANSWER_WAIT_MS * 1'000'000ull;
    uint8_t bytes[sizeof read_ahead];
    // Keys typed before the answers stay ahead of them, for the reader.
    memmove(read_ahead, read_ahead + read_ahead_start, read_ahead_end - read_ahead_start);
    read_ahead_end -= read_ahead_start;
    key_boundary = key_boundary >= read_ahead_start && key_boundary != NO_BOUNDARY ? key_boundary - read_ahead_start
                                                                                   : NO_BOUNDARY;
    read_ahead_start = 0;
    while (!answer_filter.answers().device_attributes) {
        const uint64_t now_ns = wall_clock_ns();
        const size_t room = room_for_a_read();
        if (now_ns >= deadline_ns || room == 0) break;
        pollfd watched = {STDIN_FILENO, POLLIN, 0};
        const int wait_ms = static_cast<int>((deadline_ns - now_ns + 999'999) / 1'000'000);
        if (poll(&watched, 1, wait_ms) <= 0) continue;
        const ssize_t got = read(STDIN_FILENO, bytes, room);
        if (got > 0) take_in(bytes, static_cast<size_t>(got));
        if (got == 0) {
            input_ended = true;
            give_up_held_bytes();
            break;
        }
    }
    return answer_filter.answers().direct_colour;
}

void input_reset_for_tests(int as_terminal) {
    read_ahead_start = read_ahead_end = 0;
    input_ended = false;
    line_feed_to_skip = false;
    answers_filtered = false;
    answer_filter = TerminalAnswerFilter();
    key_boundary = NO_BOUNDARY;
    stream_is_terminal_for_tests(STDIN_FILENO, as_terminal);
}
