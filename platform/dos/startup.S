// Start-up of the DOS program. DOS loads the .COM at offset 100h of one
// segment and jumps there with CS = DS = ES = SS = the segment of the
// program segment prefix (PSP).
//
// In order: checks for a 386 (FLAGS bits 12-15), for real mode (the PE bit
// of the machine status word, which a V86 monitor such as EMM386 sets) and
// for the memory of the work area (PSP word 2, the segment past the
// program's memory); each check that fails writes a French message to the
// standard error handle and ends with return code 1. Then it sets the
// stack at the top of the segment, clears the bss, gives DS, ES, FS, GS
// and SS segment limits of 4 GB with their real-mode bases so that the
// program's 32-bit offsets reach the work area and video memory (SS too,
// as the compiler may address them through EBP; segment_limits.S says why
// that is safe with DOS, the BIOS and resident programs that switch
// stacks), and calls START, which ends the process itself.
//
//   INT 21h 40h   write the message to handle 2
//   INT 21h 4Ch   end of the process
//   SMSW          386 only past the processor check
//
// It leaves out A20: everything the program reaches lies below 1 MB.

    .code16

    .set STANDARD_ERROR, 2
    .set FLAGS_286_BITS, 0x7000          // IOPL and NT: stuck at 0 on a 286
    .set FLAGS_8086_BITS, 0xF000         // bits 12-15: stuck at 1 on an 8086
    .set MSW_PROTECTED_MODE, 1
    .set PSP_MEMORY_END_SEGMENT, 2       // PSP word: first segment past our memory
    .set STACK_TOP, 0xFFFC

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

    .section .note.GNU-stack, "", @progbits
