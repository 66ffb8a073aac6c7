// The codeword of a data byte, from the core's own encoder with the pattern
// its search finds, for the pictures to show real codewords.
#pragma once
#include <cstdint>

#include "CODE/code.h"

namespace ecc16pictures {

inline uint16_t codeword_of(uint8_t data) {
    static const uint8_t pattern = [] {
        FINDBESTMATRIX();
        return MATCODE;
    }();
    return ENCODEBYTE(pattern, data);
}

}  // namespace ecc16pictures
