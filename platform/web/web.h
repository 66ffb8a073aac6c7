// Services shared between the parts of the browser's model of the PC. The
// core never includes this header.
#pragma once
#include <stdint.h>

namespace web {

// The console's output waits in a buffer until the program waits or ends.
void console_flush();

// The next byte of piped input, waiting for it; -1 at the end of the input.
// A line that ended at CR swallows one LF that follows it.
int read_piped_byte();

// BIOS key values as the keyboard buffer holds them: the character (code
// page 437) in the low byte. A key that types nothing is 0; a character
// that code page 437 lacks cannot be typed on a PC and is held as
// KEY_REFUSED, for the line editor to refuse with a bell.
enum : uint16_t { BIOS_KEY_ENTER = 0x0D, BIOS_KEY_BACKSPACE = 0x08, BIOS_KEY_REFUSED = 0xFF00 };
// Takes the next key pressed on the page, as its BIOS value; false when
// none is waiting. The repeats of a key held down are dropped, unless
// `with_repeats` (the line editor takes them, as a terminal sends them).
bool take_page_key(uint16_t* key, bool with_repeats);
// The next key of the type-ahead buffer, waiting for one.
uint16_t keyboard_wait_for_key(bool with_repeats);

}  // namespace web
