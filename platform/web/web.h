// Services shared between the parts of the browser platform. The
// core never includes this header.
#pragma once
#include <stdint.h>

class Display;

namespace web {

// The page's canvas as the display of mode 13h (canvas_display.cpp), or
// nullptr under node, where there is none.
Display* open_canvas_display();

// Takes the next key pressed on the page, as a BIOS key value (its
// character in code page 437, 0 for none); false when none is waiting.
// While mode 13h shows, the repeats of a key held down are dropped.
bool take_page_key(uint16_t* key);

}  // namespace web
