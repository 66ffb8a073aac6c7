// The codeword of a data byte as the demonstration computes it, for the
// title picture to show real codewords: the parity byte's bits, from the
// highest, are the parities of the data byte under the pattern E8h rotated
// right once more for each bit. Only the pattern the search always finds.
#pragma once
#include <cstdint>

namespace ecc16pictures {

constexpr uint8_t CODE_PATTERN = 0xE8;

constexpr uint16_t codeword_of(uint8_t data) {
    uint8_t parity = 0, mask = CODE_PATTERN;
    for (int bit = 0; bit < 8; ++bit) {
        uint8_t ones = static_cast<uint8_t>(data & mask), odd = 0;
        for (; ones != 0; ones = static_cast<uint8_t>(ones & (ones - 1))) odd ^= 1;
        parity = static_cast<uint8_t>((parity << 1) | odd);
        mask = static_cast<uint8_t>((mask >> 1) | (mask << 7));
    }
    return static_cast<uint16_t>((parity << 8) | data);
}

}  // namespace ecc16pictures
