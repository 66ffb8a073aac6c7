// Console primitives over DOS and the BIOS, and the converters that print
// bytes as hexadecimal or binary pieces. Every text is a DollarString: the
// bytes before the first '$'; the '$' itself is never printed. A line end
// is LF then CR.
#pragma once
#include <stdint.h>

void PRINT(const uint8_t* dollar_string);
void PRINTLN(const uint8_t* dollar_string);
void ENDLINE();

// Reads one edited line into a buffer of `size` bytes (3 to 257): byte 0
// gets the capacity size - 2, byte 1 the count n, bytes 2 to n + 1 the
// characters and byte n + 2 a '$'. Returns n.
uint16_t READ(uint8_t* line_buffer, uint16_t size);

// Waits for one key press; the key is discarded.
void WAITFORKEY();

// Each byte as two upper-case hexadecimal digits and a blank, printed piece
// by piece through a scratch of at least 4 bytes.
void CONVERTHEX(const uint8_t* bytes, uint16_t count, uint8_t* scratch);

// Each byte as eight binary digits (bit 7 first) and a blank, through a
// scratch of at least 10 bytes.
void CONVERTBIN(const uint8_t* bytes, uint16_t count, uint8_t* scratch);
