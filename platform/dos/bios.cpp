// BIOS services: video mode, key wait and the two clocks.
//
//   INT 10h 00h   set video mode AL (clears the screen)
//   INT 16h 00h   wait for a key -> AH scan code, AL character
//   INT 1Ah 00h   timer ticks since midnight -> CX:DX
//   INT 1Ah 02h   real-time clock -> CH hours, CL minutes, DH seconds
//                 (packed BCD), DL daylight saving
// It leaves out the clock's failure flag (carry when the clock does not
// run): the noise channel takes whatever values come back.
#include "platform/bios.h"
#include "platform/dos/interrupt.h"

void bios_set_video_mode(uint8_t mode) {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = mode;
    call_interrupt<0x10>(registers);
}

uint16_t bios_read_key() {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = 0x0000;
    call_interrupt<0x16>(registers);
    return static_cast<uint16_t>(registers.ax);
}

uint32_t bios_tick_count() {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = 0x0000;
    call_interrupt<0x1A>(registers);
    return (registers.cx & 0xFFFFu) << 16 | (registers.dx & 0xFFFFu);
}

void bios_read_clock(BiosClockTime* time) {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = 0x0200;
    call_interrupt<0x1A>(registers);
    time->hours_bcd = static_cast<uint8_t>(registers.cx >> 8);
    time->minutes_bcd = static_cast<uint8_t>(registers.cx);
    time->seconds_bcd = static_cast<uint8_t>(registers.dx >> 8);
    time->daylight_saving = static_cast<uint8_t>(registers.dx);
}
