// Start-up of the DOS program. DOS loads the .COM at offset 100h of one
// segment and jumps there with CS = DS = ES = SS = the segment of the
// program segment prefix (PSP).
//
// In order: checks for a 386 (FLAGS bits 12-15), for real mode (the PE bit
// of the machine status word, which a V86 monitor such as EMM386 sets) and
// for the memory of the work area (PSP word 2, the segment past the
// program's memory); each check that fails writes a French message to the
// standard error handle and ends with return code 1. Then it sets the
// stack at the top of the segment, clears the bss, gives DS, ES, FS and GS
// segment limits of 4 GB with their real-mode bases (one brief switch to
// protected mode, the "unreal mode" step) so that the program's 32-bit
// offsets reach the work area and video memory, and calls START, which
// ends the process itself.
//
//   INT 21h 40h   write the message to handle 2
//   INT 21h 4Ch   end of the process
//   SMSW, LGDT, MOV CR0, 386 only past the processor check
//
// It leaves out A20 (everything the program reaches lies below 1 MB) and
// never restores the 64 KB limits: real-mode code does not notice them.

    .code16

    .set STANDARD_ERROR, 2
    .set FLAGS_286_BITS, 0x7000          // IOPL and NT: stuck at 0 on a 286
    .set FLAGS_8086_BITS, 0xF000         // bits 12-15: stuck at 1 on an 8086
    .set MSW_PROTECTED_MODE, 1
    .set PSP_MEMORY_END_SEGMENT, 2       // PSP word: first segment past our memory
    .set STACK_TOP, 0xFFFC
    .set FLAT_DATA_SELECTOR, 8

    .section .text.entry, "ax"
    .globl _start
_start:
    cld

    // An 8086 keeps FLAGS bits 12-15 set; a 286 in real mode keeps 12-14 clear.
    pushfw
    popw %ax
    movw %ax, %cx
    andw $~FLAGS_8086_BITS, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $FLAGS_8086_BITS, %ax
    cmpw $FLAGS_8086_BITS, %ax
    je no_386
    movw %cx, %ax
    orw $FLAGS_286_BITS, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $FLAGS_286_BITS, %ax
    jz no_386

    smsw %ax
    testb $MSW_PROTECTED_MODE, %al
    jnz virtual_8086

    // The work area ends dos_work_area_end_above_psp bytes above the PSP.
    movw %cs, %ax
    movzwl %ax, %eax
    shll $4, %eax
    addl dos_work_area_end_above_psp, %eax
    movzwl PSP_MEMORY_END_SEGMENT, %edx
    shll $4, %edx
    cmpl %edx, %eax
    ja no_memory

    // 32-bit code addresses the stack through ESP: its high word must be 0.
    movl $STACK_TOP, %esp

    movw $bss_start, %di
    movw $bss_end, %cx
    subw %di, %cx
    xorw %ax, %ax
    rep stosb

    calll dos_enable_32bit_offsets
    calll _Z5STARTv                      // START(), which never returns
    movw $0x4C01, %ax
    int $0x21

no_386:
    movw $message_no_386, %dx
    movw $message_no_386_end - message_no_386, %cx
    jmp fail
virtual_8086:
    movw $message_virtual_8086, %dx
    movw $message_virtual_8086_end - message_virtual_8086, %cx
    jmp fail
no_memory:
    movw $message_no_memory, %dx
    movw $message_no_memory_end - message_no_memory, %cx
fail:
    movb $0x40, %ah
    movw $STANDARD_ERROR, %bx
    int $0x21
    movw $0x4C01, %ax
    int $0x21

// Enters protected mode just long enough to load DS, ES, FS and GS from a
// descriptor with a 4 GB limit and the PSP's base, then returns to real mode
// and reloads them with the PSP segment: the bases are real-mode ones again
// and the limits stay. Interrupts are off meanwhile; every register is
// kept. Called (32-bit call, as from the compiled code) at start and again
// after each DOS or BIOS call, since real-mode code that switches to
// protected mode itself (the BIOS block move of INT 15h 87h, under a RAM
// disk or a disk cache) may hand back 64 KB limits.
    .globl dos_enable_32bit_offsets
dos_enable_32bit_offsets:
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
    lgdtl global_descriptor_table_pointer
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f                               // clears the prefetch queue
1:  movw $FLAT_DATA_SELECTOR, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    popal
    popfw
    retl

    .section .rodata
message_no_386:
    .ascii "ECC16 demande un processeur 386 ou plus recent.\n\r"
message_no_386_end:
message_virtual_8086:
    .ascii "ECC16 doit demarrer en mode reel, mais le processeur est en mode\n\r"
    .ascii "virtuel 8086 (EMM386 ou un autre gestionnaire de memoire).\n\r"
    .ascii "Demarrez DOS sans ce gestionnaire, puis relancez ECC16.\n\r"
message_virtual_8086_end:
message_no_memory:
    .ascii "Memoire insuffisante: ECC16 a besoin de 252 Ko de memoire\n\r"
    .ascii "conventionnelle libre.\n\r"
message_no_memory_end:

    .section .data
    .balign 8
global_descriptor_table:
    .quad 0
flat_data_descriptor:                    // limit FFFFFh in 4 KB pages, data, read/write
    .word 0xFFFF, 0
    .byte 0, 0x92, 0x8F, 0
global_descriptor_table_pointer:
    .word global_descriptor_table_pointer - global_descriptor_table - 1
    .long 0
    .section .note.GNU-stack, "", @progbits
