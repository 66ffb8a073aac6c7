// The process on DOS: the program segment prefix, the real-mode address of
// a pointer, the memory the start-up code checks for, and function 4Ch.
//
//   INT 21h 4Ch   end of the process with a return code
// It leaves out the command line and the environment: the program reads
// neither.
#include "platform/dos.h"
#include "platform/dos/interrupt.h"
#include "platform/work_area.h"

// START places the work area at (PSP + 1000h) x 16; the start-up code
// compares its end with the end of the program's memory.
extern "C" const uint32_t dos_work_area_end_above_psp = 0x1000u * 16u + WORK_AREA_SIZE;

uint16_t dos_psp_segment() {
    // A .COM runs in the segment of its program segment prefix.
    uint16_t code_segment;
    asm("movw %%cs, %0" : "=r"(code_segment));
    return code_segment;
}

InterruptRegisters interrupt_registers() {
    InterruptRegisters registers = {};
    registers.ds = dos_psp_segment();
    return registers;
}

RealModeAddress real_mode_address(const void* pointer) {
    uint32_t linear = static_cast<uint32_t>(dos_psp_segment()) * 16u +
                      reinterpret_cast<uint32_t>(pointer);
    return {static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15u)};
}

void dos_terminate(uint8_t return_code) {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = 0x4C00u | return_code;
    call_interrupt<0x21>(registers);
    __builtin_unreachable();
}
