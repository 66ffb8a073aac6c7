// DOS services through interrupt 21h: console output and line input, the
// file functions and writing to a handle. Buffers and names go to DOS as
// segment:offset addresses, so they may lie anywhere below 1 MB.
//
//   INT 21h 02h   write DL to standard output
//   INT 21h 09h   write the string at DS:DX up to its '$'
//   INT 21h 0Ah   buffered line input into DS:DX
//   INT 21h 3Dh   open DS:DX, access mode AL = 0 (read only) -> AX handle
//   INT 21h 42h   move the pointer of BX by CX:DX, method AL -> DX:AX
//   INT 21h 3Fh   read CX bytes from BX into DS:DX -> AX bytes read
//   INT 21h 3Eh   close BX
//   INT 21h 40h   write CX bytes at DS:DX to BX
// It leaves out Ctrl-C handling and the other DOS functions: DOS's own
// defaults stand.
// A failure sets the carry flag and leaves the DOS error code in AX.
#include "platform/dos.h"
#include "platform/dos/interrupt.h"

static InterruptRegisters registers_for(uint16_t function, const void* buffer) {
    InterruptRegisters registers = interrupt_registers();
    RealModeAddress address = real_mode_address(buffer);
    registers.ax = function;
    registers.ds = address.segment;
    registers.dx = address.offset;
    return registers;
}

static uint16_t dos_error(const InterruptRegisters& registers) {
    return registers.carry ? static_cast<uint16_t>(registers.ax) : 0;
}

void dos_write_char(uint8_t character) {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = 0x0200;
    registers.dx = character;
    call_interrupt<0x21>(registers);
}

void dos_write_string(const uint8_t* dollar_string) {
    InterruptRegisters registers = registers_for(0x0900, dollar_string);
    call_interrupt<0x21>(registers);
}

void dos_read_line(uint8_t* line_buffer) {
    InterruptRegisters registers = registers_for(0x0A00, line_buffer);
    call_interrupt<0x21>(registers);
}

uint16_t dos_open_read(const char* file_name, uint16_t* handle) {
    InterruptRegisters registers = registers_for(0x3D00, file_name);
    call_interrupt<0x21>(registers);
    if (!registers.carry) *handle = static_cast<uint16_t>(registers.ax);
    return dos_error(registers);
}

uint16_t dos_seek(uint16_t handle, DosSeekMethod method, int32_t distance,
                  uint32_t* new_position) {
    InterruptRegisters registers = interrupt_registers();
    uint32_t offset = static_cast<uint32_t>(distance);
    registers.ax = 0x4200u | method;
    registers.bx = handle;
    registers.cx = offset >> 16;
    registers.dx = offset & 0xFFFFu;
    call_interrupt<0x21>(registers);
    if (!registers.carry)
        *new_position = (registers.dx & 0xFFFFu) << 16 | (registers.ax & 0xFFFFu);
    return dos_error(registers);
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
    InterruptRegisters registers = registers_for(0x3F00, buffer);
    registers.bx = handle;
    registers.cx = count;
    call_interrupt<0x21>(registers);
    *bytes_read = registers.carry ? 0 : static_cast<uint16_t>(registers.ax);
    return dos_error(registers);
}

void dos_close(uint16_t handle) {
    InterruptRegisters registers = interrupt_registers();
    registers.ax = 0x3E00;
    registers.bx = handle;
    call_interrupt<0x21>(registers);
}

void dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    InterruptRegisters registers = registers_for(0x4000, bytes);
    registers.bx = handle;
    registers.cx = count;
    call_interrupt<0x21>(registers);
}
