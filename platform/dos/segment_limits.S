// The 4 GB segment limits ("unreal mode") that the program's 32-bit
// offsets need in real mode, set at start and again after each DOS or
// BIOS call. It leaves out CS: the code fits its 64 KB, and the compiler
// reads no data through CS (constants and jump tables go through DS).
//
//   LGDT, MOV CR0 (PE bit)   one brief switch to protected mode
//
// Every data segment gets the 4 GB limit, SS too. gcc puts in EBP or ESP
// whatever address suits its register allocation (DECODE walks a code
// block of the work area through EBP), and an address based on EBP or ESP
// uses SS: with SS at 64 KB, a 386 faults (exception 0Ch) where the same
// offset through DS works. Which registers the compiler picks changes with
// its version and options, so no check of today's output would hold
// tomorrow; the limit on SS holds whatever the compiler does.
//
// This is safe with DOS, the BIOS and resident programs, also those that
// switch to stacks of their own: a real-mode load of SS changes its base
// and keeps its limit and B bit. The descriptor's B bit is clear, so
// pushes, pops, calls and interrupts keep using SP and wrap at 64 KB, and
// 16-bit addresses through BP wrap as before; only a 32-bit offset above
// FFFFh behaves differently, and that faults without the limit. Real-mode
// code cannot tell the difference, and the 64 KB limits are never put back.
#include "platform/dos/segment_limits.inc"

    .code16
    .set FLAT_DATA_SELECTOR, 8

    .section .text
// Gives DS, ES, FS, GS and SS the 4 GB limit of a descriptor with the
// program segment's base (load_data_segment_limits), interrupts off
// meanwhile. Every register is kept, but the high word of ESP is cleared:
// 16-bit code may leave it set, and the compiled code addresses its locals
// through ESP.
// Called (32-bit call, as from the compiled code) by the start-up code and
// after each DOS or BIOS call, since real-mode code that switches to
// protected mode itself (the BIOS block move of INT 15h 87h, under a RAM
// disk or a disk cache) may hand back 64 KB limits.
    .globl dos_enable_32bit_offsets
dos_enable_32bit_offsets:
    movzwl %sp, %esp
    pushfw
    pushal
    cli
    movw %cs, %ax
    movzwl %ax, %eax
    shll $4, %eax
    movw %ax, flat_data_descriptor + 2
    movl %eax, %edx
    shrl $16, %edx
    movb %dl, flat_data_descriptor + 4
    addl $global_descriptor_table, %eax
    movl %eax, global_descriptor_table_pointer + 2
    load_data_segment_limits global_descriptor_table_pointer, FLAT_DATA_SELECTOR
    popal
    popfw
    retl

    .section .data
    .balign 8
global_descriptor_table:
    .quad 0
flat_data_descriptor:                    // limit FFFFFh in 4 KB pages, data, read/write, B clear
    .word 0xFFFF, 0
    .byte 0, 0x92, 0x8F, 0
global_descriptor_table_pointer:
    .word global_descriptor_table_pointer - global_descriptor_table - 1
    .long 0
    .section .note.GNU-stack, "", @progbits
