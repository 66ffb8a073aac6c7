// Services shared between the parts of the browser's model of the PC. The
// core never includes this header.
#pragma once
#include <stdint.h>

namespace web {

// Takes the next key pressed on the page, as a BIOS key value (its
// character in code page 437, 0 for none); false when none is waiting.
// While mode 13h shows, the repeats of a key held down are dropped.
bool take_page_key(uint16_t* key);

}  // namespace web
