// The browser's entry point: mode 13h shows on the page's canvas; runs the
// program. It tells the page how much of a paste the program can take.
#include "main/main.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/web/web.h"

int main() {
    display_owner_open_with(web::open_canvas_display);
    START();
}

// The characters the program's line holds: its buffer for DOS function
// 0Ah less the two count bytes and the CR.
extern "C" unsigned ecc16_line_characters() { return BUFFER_SIZE - 3; }

// The keys that the BIOS keeps ahead of the program.
extern "C" unsigned ecc16_type_ahead_keys() { return TYPE_AHEAD_KEYS; }
