// HOLDMEM.COM, a test tool: stays resident holding 416 KB of conventional
// memory, so that the next program has less than the 252 KB ECC16 needs.
// It leaves out any way to free the memory again: DOSBox ends with it.
//
//   INT 21h 31h   terminate and stay resident, DX paragraphs kept

    .code16
    .set KEPT_PARAGRAPHS, 416 * 1024 / 16

    .section .text.entry, "ax"
    .globl _start
_start:
    movw $KEPT_PARAGRAPHS, %dx
    movw $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
