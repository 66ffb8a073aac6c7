// DUMPWORK.COM, a test tool: writes to the file WORK.BIN what ECC16 left in
// memory when it ran just before from the same batch file (DOS loads both
// at the same segment): the first 64,000 bytes of the program's segment
// (ECC16's data, past the few bytes of this tool), then the 192,000 bytes
// of the work area 64 KB above it (the picture buffer, the two code blocks).
//
//   INT 21h 3Ch   create the file named at DS:DX -> AX handle
//   INT 21h 40h   write CX bytes at DS:DX to handle BX
//   INT 21h 3Eh   close handle BX
//   INT 21h 4Ch   end; return code 1 when the file could not be written

    .code16
    .set WORK_AREA_PARAGRAPHS_ABOVE_PSP, 0x1000
    .set REGION_BYTES, 64000
    .set REGION_PARAGRAPHS, REGION_BYTES / 16
    .set REGIONS, 4

    .section .text.entry, "ax"
    .globl _start
_start:
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $file_name, %dx
    int $0x21
    jc failed
    movw %ax, %bx
    movw %cs, %ax
    movw $REGIONS, %si
next_region:
    pushw %ds
    movw %ax, %ds
    pushw %ax
    movb $0x40, %ah
    movw $REGION_BYTES, %cx
    xorw %dx, %dx
    int $0x21
    popw %dx                            // the region's segment
    popw %ds
    jc failed
    cmpw $REGION_BYTES, %ax
    jne failed
    movw %dx, %ax
    addw $REGION_PARAGRAPHS, %ax
    cmpw $REGIONS, %si                  // after the program's segment,
    jne 1f
    movw %cs, %ax                       // the work area
    addw $WORK_AREA_PARAGRAPHS_ABOVE_PSP, %ax
1:  decw %si
    jnz next_region
    movb $0x3E, %ah
    int $0x21
    movw $0x4C00, %ax
    int $0x21
failed:
    movw $0x4C01, %ax
    int $0x21

    .section .rodata
file_name:
    .asciz "WORK.BIN"

    .section .note.GNU-stack, "", @progbits
