// The error-correcting code: a 16-bit codeword per data byte (parity byte
// high, data byte low, stored data byte first), its circulant parity part
// chosen by exhaustive search, the syndrome decoder, the noise channels and
// the codeword dump.
//
// The code state (MATCODE, MATCTRL, TABSYND) is written once at start-up by
// FINDBESTMATRIX and INITSYNDTABLE and only read afterwards.
#pragma once
#include <stddef.h>
#include <stdint.h>

typedef uint16_t Codeword;

// Code state.
extern uint8_t MATCODE;    // pattern byte: E8h after the search
extern uint16_t MATCTRL;   // 80h << 8 | pattern byte: first parity-check row

struct SyndromeEntry {
    uint8_t syndrome;
    uint16_t error_pattern;  // mask in codeword layout
};
enum : uint16_t { SYNDROME_TABLE_ENTRIES = 136 };
extern SyndromeEntry TABSYND[SYNDROME_TABLE_ENTRIES];

// GETSYNDANT's answer for a syndrome that belongs to no error of one or two
// bits.
enum : uint16_t { SYNDROME_NOT_FOUND = 0xFFFF };

// Shared 15-byte scratch for printing pieces (one character, or a dump
// piece of at most eight digits, a blank and a '$').
enum : uint16_t { BUFFER_TEMP_SIZE = 15 };
extern uint8_t BUFFER_TEMP[BUFFER_TEMP_SIZE];

// Encoder, extraction, weights and the pattern search.
Codeword ENCODEBYTE(uint8_t pattern, uint8_t data);
void ENCODE(const uint8_t* source, Codeword* destination, uint16_t count);
uint8_t* EXTRACTFROMCODE(const Codeword* source, uint8_t* destination,
                         uint16_t count);
uint8_t GETWORDWEIGHT(uint16_t word);
uint8_t CHECKHAMMINGDIST(uint8_t pattern);
void FINDBESTMATRIX();

// The start-up report.
void AFFICHERMAT();
void AFFICHEROCTET(uint8_t character);
void AFFICHERDISTHAM();

// Syndrome decoder.
uint8_t GETSYND(uint16_t word);
void INITSYNDTABLE();
uint16_t GETSYNDANT(uint8_t syndrome);
uint16_t DECODEBYTE(uint16_t received);
void DECODE(Codeword* source, uint8_t* destination, uint16_t count);

// Noise channels. Each changes a codeword by no bit or by two bits.
uint16_t RANDR(uint16_t value, uint8_t mark, uint16_t count_term,
               uint16_t mix_term, uint16_t position);
Codeword ADDNOISEWRAF(Codeword word, uint16_t count_term, uint16_t mix_term,
                      uint16_t position);
void ADDNOISERAF(Codeword* run, uint16_t count, uint16_t count_term,
                 uint16_t mix_term, uint16_t origin);
void ADDNOISE2(Codeword* run, uint16_t count);
uint16_t RAND();
Codeword ADDNOISEWORD(Codeword word, uint8_t enable);
void ADDNOISE(Codeword* run, uint16_t count);

// The two dump lines (hexadecimal, then binary) of a run of codewords.
void TRACE(const Codeword* run, uint16_t count);
