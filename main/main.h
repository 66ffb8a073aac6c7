// The demonstration driver: START, the text demonstration and the picture
// demonstration, with the data they own.
#pragma once
#include <stdint.h>
#include "CODE/code.h"
#include "platform/work_area.h"

// The text demonstration's buffers.
enum : uint16_t { BUFFER_SIZE = 200, BUFFER_CODE_WORDS = 200 };
extern uint8_t BUFFER[BUFFER_SIZE];
extern Codeword BUFFER_CODE[BUFFER_CODE_WORDS];

// The noise channel's mix term and origin for the typed line. Their XOR has
// low four bits 1101b, so the A of "Ab" gets parity bits 5 and 6 flipped.
enum : uint16_t { TEXT_NOISE_MIX_TERM = 0x5A3D, TEXT_NOISE_ORIGIN = 0x0000 };

// The picture files, zero-terminated names looked for in the current
// directory.
extern const char FILEHUB[];
extern const char FILESPLASH[];

// The noise channel's mix term for both halves of the picture (count term
// and origin 0). Its low four bits set which bits are flipped in each
// column modulo 8; whatever its value, about three in four pixels whose
// colour index is not a multiple of 16 show damage.
enum : uint16_t { PICTURE_NOISE_MIX_TERM = 0x4E21 };

[[noreturn]] void START();
void DEMOTEXT();
void DEMOGFX();
