// Calls of real-mode software interrupts (DOS and BIOS) from the program's
// 32-bit-offset code, and real-mode addresses of the program's pointers.
//
// A call saves what 16-bit code may change without saying so: DS and ES,
// the high halves of the 32-bit registers (ESI, EDI and EBP are pushed,
// EAX to EDX are outputs), the direction flag and the 4 GB limits of DS,
// ES, FS, GS and SS that the program's 32-bit offsets need (set again
// after the interrupt by dos_enable_32bit_offsets, as at start). It leaves
// out interrupts that take or return ES or SI/DI: the program calls none.
#pragma once
#include <stdint.h>

struct InterruptRegisters {
    uint32_t ax;
    uint32_t bx;
    uint32_t cx;
    uint32_t dx;
    uint16_t ds;
    bool carry;  // set by DOS on failure
};

// The registers start with DS = the program's segment.
InterruptRegisters interrupt_registers();

template <uint8_t Vector>
inline void call_interrupt(InterruptRegisters& registers) {
    bool carry;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "movw %w[ds], %%ds\n\t"
        "int %[vector]\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebp\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "cld\n\t"
        "calll dos_enable_32bit_offsets"
        : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx),
          "+d"(registers.dx), "=@ccc"(carry)
        : [vector] "i"(Vector), [ds] "S"(static_cast<uint32_t>(registers.ds))
        : "memory");
    registers.carry = carry;
}

// The segment and the offset (0 to 15) of the byte a pointer designates,
// for DOS functions that take a buffer in DS:DX.
struct RealModeAddress {
    uint16_t segment;
    uint16_t offset;
};
RealModeAddress real_mode_address(const void* pointer);
