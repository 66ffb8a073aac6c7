// Code page 437 (cp437.cpp): the glyph of each byte as a Unicode code
// point and in UTF-8, the byte of a code point (-1 when the code page has
// none), and the byte that a character typed into the line editor stands
// for.
#pragma once
#include <stdint.h>

uint32_t cp437_to_unicode(uint8_t byte);

// Every glyph lies below U+10000, so its UTF-8 takes 1 to 3 bytes.
enum : unsigned { CP437_UTF8_MOST_BYTES = 3 };
// The glyph of the byte in UTF-8, into `utf8`; returns the bytes' count.
unsigned cp437_to_utf8(uint8_t byte, uint8_t utf8[CP437_UTF8_MOST_BYTES]);
int unicode_to_cp437(uint32_t code_point);

// The byte a typed character stands for, or -1 when it has none that the
// line editor holds: ASCII as itself, the rest by its glyph; never BS, LF
// or CR, whose glyphs would move the cursor when echoed and which DOS takes
// as editing keys.
int cp437_typed_byte(uint32_t code_point);
