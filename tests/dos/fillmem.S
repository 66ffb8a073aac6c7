// FILLMEM.COM, a test tool: fills its own 64 KB segment, from past its
// image to below its stack, with A5h and ends. A program started next from
// the same batch file is loaded at the same segment, so it finds that
// memory not zero, as on a PC that has been running, and must clear its
// zero-initialised data itself.
//
//   INT 21h 4Ch   end with return code 0

    .code16
    .set FILL_BYTE, 0xA5
    .set FILL_END, 0xF000

    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    movw $fill_start, %di
    movw $FILL_END, %cx
    subw %di, %cx
    movb $FILL_BYTE, %al
    rep stosb
    movw $0x4C00, %ax
    int $0x21
fill_start:

    .section .note.GNU-stack, "", @progbits
