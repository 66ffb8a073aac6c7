// Code page 437 (cp437.cpp): the glyph of each byte as a Unicode code
// point, and the byte of a code point (-1 when the code page has none).
#pragma once
#include <stdint.h>

uint32_t cp437_to_unicode(uint8_t byte);
int unicode_to_cp437(uint32_t code_point);
