// The processor and the VGA ports on DOS: real-mode memory through the
// program's 32-bit offsets (DS has the PSP's base and, after the start-up
// code, a 4 GB limit), the busy pause as a LOOP instruction, and port I/O.
//
//   IN/OUT 3C8h, 3C9h, 3DAh   the VGA ports of platform/vga_ports.h
// It leaves out A20: the work area and video memory lie below 1 MB.
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/vga_ports.h"

uint8_t* linear_memory(uint32_t linear_address) {
    uint32_t segment_base = static_cast<uint32_t>(dos_psp_segment()) * 16u;
    return reinterpret_cast<uint8_t*>(linear_address - segment_base);
}

void busy_pause(uint16_t loop_iterations) {
    // LOOP counts CX down to 0; JCXZ keeps a count of 0 from meaning 65,536.
    asm volatile(
        "jcxz 2f\n"
        "1:\tloop 1b\n"
        "2:"
        : "+c"(loop_iterations));
}

void port_write8(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

uint8_t port_read8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
