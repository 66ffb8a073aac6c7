// The noise channels. ADDNOISERAF, the one both demonstrations use, is
// deterministic: the two bit positions of each codeword come from XORing
// the codeword, its position, a count term and a mix term, so a codeword
// whose low four bits equal those of the count term comes through
// unchanged and every other one has exactly two bits flipped.
// ADDNOISE2 flips a fixed pair of bits; ADDNOISE takes its positions from
// the PC's clocks. Neither demonstration calls those two.
#include "CODE/code.h"
#include "platform/bios.h"

static uint16_t fold_into_high_byte(uint16_t word, uint8_t value) {
    return static_cast<uint16_t>(word ^ (value << 8));
}

uint16_t RANDR(uint16_t value, uint8_t mark, uint16_t count_term,
               uint16_t mix_term, uint16_t position) {
    uint16_t mixed = static_cast<uint16_t>(value ^ count_term ^ mix_term ^ position);
    mixed = fold_into_high_byte(mixed, mark);
    mixed = fold_into_high_byte(mixed, static_cast<uint8_t>(mixed));
    return mixed;
}

Codeword ADDNOISEWRAF(Codeword word, uint16_t count_term, uint16_t mix_term,
                      uint16_t position) {
    uint16_t first = RANDR(word, 1, count_term, mix_term, position);
    uint16_t first_mask = static_cast<uint16_t>(1u << (first & 15));
    // The first result stands for both the value and the count term, so
    // they cancel: the second position depends on the mix term and the
    // position alone.
    uint16_t second = RANDR(first, 1, first, mix_term, position);
    uint16_t second_mask = static_cast<uint16_t>(1u << (second & 15));
    return static_cast<Codeword>(word ^ first_mask ^ second_mask);
}

void ADDNOISERAF(Codeword* run, uint16_t count, uint16_t count_term,
                 uint16_t mix_term, uint16_t origin) {
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t position = static_cast<uint16_t>(origin + 2u * i);
        run[i] = ADDNOISEWRAF(run[i], count_term, mix_term, position);
    }
}

void ADDNOISE2(Codeword* run, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) run[i] = static_cast<Codeword>(run[i] ^ 0x4040);
}

static uint8_t high_byte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
static uint16_t with_high_byte(uint16_t word, uint8_t high) {
    return static_cast<uint16_t>((word & 0x00FF) | (high << 8));
}

// Mixes the tick count and the real-time clock.
uint16_t RAND() {
    uint32_t ticks = bios_tick_count();
    BiosClockTime clock;
    bios_read_clock(&clock);

    uint16_t a = static_cast<uint16_t>((ticks & 0xFFFF) ^ (ticks >> 16));
    uint16_t c = static_cast<uint16_t>((clock.hours_bcd << 8) | clock.minutes_bcd);
    uint8_t seconds = clock.seconds_bcd;
    uint8_t d = high_byte(a);
    a = static_cast<uint16_t>(a | c);
    a = with_high_byte(a, static_cast<uint8_t>(high_byte(a) ^ d));
    c = static_cast<uint16_t>((c >> 13) | (c << 3));
    a = with_high_byte(a, static_cast<uint8_t>(high_byte(a) | static_cast<uint8_t>(a)));
    a = with_high_byte(a, static_cast<uint8_t>(high_byte(a) - static_cast<uint8_t>(c)));
    a = with_high_byte(a, static_cast<uint8_t>(high_byte(a) & seconds));
    uint8_t h = high_byte(a);
    a = with_high_byte(a, static_cast<uint8_t>((h >> 3) | (h << 5)));
    a = static_cast<uint16_t>(a - c);
    uint8_t seconds_less = static_cast<uint8_t>(seconds - high_byte(c));
    a = with_high_byte(a, static_cast<uint8_t>(high_byte(a) | seconds_less));
    return static_cast<uint16_t>(static_cast<uint8_t>(a) * high_byte(a));
}

// One parity bit and one data bit, each chosen from the clocks.
Codeword ADDNOISEWORD(Codeword word, uint8_t enable) {
    if (enable == 0) return word;
    uint16_t parity_bit = static_cast<uint16_t>(8 + (RAND() % 8));
    uint16_t data_bit = static_cast<uint16_t>(RAND() % 8);
    return static_cast<Codeword>(word ^ (1u << parity_bit) ^ (1u << data_bit));
}

void ADDNOISE(Codeword* run, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) run[i] = ADDNOISEWORD(run[i], 1);
}
