// DOS function 0Ah, buffered line input, over the platform's console and
// standard input.
//
// From a terminal the line is edited as DOS does it: echo, Backspace,
// Enter echoes CR, characters past the capacity are refused with a bell,
// and Esc abandons the line so far (a backslash, a new line indented to
// where the input began, and the input starts again). After a suspension
// (Ctrl-Z, fg) the prompt and the line so far are drawn again.
// From a pipe, the characters and the CR are echoed, Backspace (08h) takes
// back the last character as DOS does whatever the input is (echoing BS,
// a space, BS), a line ends at CR, LF or CR LF, the part of a long line
// that does not fit is dropped, and end of input ends the line. The
// platform is told that a line is to be typed (next_step.h).
#include "platform/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/input.h"
#include "platform/pc/next_step.h"

static void bell() { console_put_byte(0x07); }

// What DOS does with Esc: a backslash, CR LF, then spaces to the column
// where the input began.
static void abandon_line(unsigned start_column) {
    console_put_byte('\\');
    console_put_byte(0x0D);
    console_put_byte(0x0A);
    for (unsigned k = 0; k < start_column; ++k) console_put_byte(' ');
}

// The line as it was before the suspension: the shell has written on the
// screen meanwhile.
static void draw_line_again(const uint8_t* prompt, unsigned prompt_length, const uint8_t* line_buffer,
                            unsigned typed) {
    if (!console_is_terminal()) return;
    console_put_byte(0x0D);
    for (unsigned k = 0; k < prompt_length; ++k) console_put_byte(prompt[k]);
    for (unsigned k = 0; k < typed; ++k) console_put_byte(line_buffer[2 + k]);
    console_flush();
}

static void read_line_from_terminal(uint8_t* line_buffer, unsigned most_characters) {
    uint8_t echo_widths[256];
    uint8_t prompt[256];
    unsigned prompt_length = console_line_so_far(prompt, sizeof prompt);
    const unsigned start_column = console_column();
    unsigned typed = 0;
    for (;;) {
        // The echo so far shows before the wait for the next key.
        if (input_peek_byte(0) == INPUT_TIMEOUT) console_flush();
        InputKey key = input_read_key(-1);
        int byte = key.first_byte;
        if (byte == INPUT_TIMEOUT) {
            draw_line_again(prompt, prompt_length, line_buffer, typed);
            continue;
        }
        if (byte == INPUT_END || byte == 0x0D || byte == 0x0A) break;
        if (byte == 0x08 || byte == 0x7F) {
            if (typed > 0) {
                --typed;
                for (unsigned k = 0; k < echo_widths[typed]; ++k) {
                    console_put_byte(0x08);
                    console_put_byte(' ');
                    console_put_byte(0x08);
                }
            }
            continue;
        }
        if (byte == 0x1B && key.code_point == 0x1B) {
            abandon_line(start_column);
            prompt_length = console_line_so_far(prompt, sizeof prompt);
            typed = 0;
            continue;
        }
        if (byte == 0x1B) continue;  // a key the line has no use for
        int character = key.code_point < 0 ? -1 : cp437_typed_byte(static_cast<uint32_t>(key.code_point));
        if (character < 0 || typed >= most_characters) {
            bell();
            continue;
        }
        line_buffer[2 + typed] = static_cast<uint8_t>(character);
        unsigned column_before = console_column();
        console_put_byte(static_cast<uint8_t>(character));
        unsigned column_after = console_column();
        echo_widths[typed] = static_cast<uint8_t>(column_after > column_before ? column_after - column_before : 0);
        ++typed;
    }
    console_put_byte(0x0D);
    line_buffer[1] = static_cast<uint8_t>(typed);
    line_buffer[2 + typed] = 0x0D;
}

static void read_line_from_pipe(uint8_t* line_buffer, unsigned most_characters) {
    unsigned typed = 0;
    for (;;) {
        int byte = input_read_byte(-1);
        if (byte == INPUT_TIMEOUT) continue;  // resumed after a suspension
        if (byte == INPUT_END || byte == 0x0A) break;
        if (byte == 0x0D) {
            input_skip_one_line_feed();
            break;
        }
        if (byte == 0x08) {
            if (typed > 0) {
                --typed;
                console_put_byte(0x08);
                console_put_byte(' ');
                console_put_byte(0x08);
            }
        } else if (typed < most_characters) {
            line_buffer[2 + typed++] = static_cast<uint8_t>(byte);
            console_put_byte(static_cast<uint8_t>(byte));
        }
    }
    console_put_byte(0x0D);
    line_buffer[1] = static_cast<uint8_t>(typed);
    line_buffer[2 + typed] = 0x0D;
}

void dos_read_line(uint8_t* line_buffer) {
    uint8_t capacity = line_buffer[0];
    unsigned most_characters = capacity > 0 ? capacity - 1u : 0u;
    show_next_step(NextStep::TYPE_LINE);
    if (input_is_terminal()) read_line_from_terminal(line_buffer, most_characters);
    else read_line_from_pipe(line_buffer, most_characters);
    console_flush();
    show_next_step(NextStep::PROGRAM_RUNS);
}
