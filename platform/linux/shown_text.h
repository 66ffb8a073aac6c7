// What a user typed, made safe to show in a diagnostic on a terminal: the
// text as typed, but every byte a terminal could act on, or could not
// show as a character, written out as \xNN (lower-case hexadecimal): the
// C0 controls and DEL, the C1 controls both as raw bytes (0x80 to 0x9F)
// and as UTF-8 (U+0080 to U+009F, C2 80 to C2 9F), and every byte that is
// not part of valid UTF-8 (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, beyond U+10FFFF). Leaves out:
// backslashes, which stay as typed, and characters that are printable but
// mislead (bidirectional overrides and the like).
#pragma once

#include <string>
#include <string_view>

std::string shown_text(std::string_view typed);
