// BOOTSECT.BIN, the boot sector of the test disk: loads the DOS stand-in
// from the disk's sectors 1 to 32 to STANDIN_SEGMENT:0100h and jumps there
// with DL still the BIOS drive number. Linked at offset 100h like a .COM,
// it first moves itself to 07B0:0100, the same bytes as 0000:7C00. It
// leaves out everything but the one read; a failed read ends the emulator
// (the test then finds no report).
//
//   INT 13h 42h   extended read: DS:SI the disk address packet, DL the drive
//   OUT 8900h     Bochs's shutdown port: the string "Shutdown" ends it
#include "tests/dos/boot_disk.h"

    .code16
    .set BOOT_SEGMENT_AS_COM, 0x07B0

    .section .text.entry, "ax"
    .globl _start
_start:
    ljmp $BOOT_SEGMENT_AS_COM, $start
start:
    cli
    xorw %ax, %ax
    movw %ax, %ss
    movw $0x7C00, %sp
    sti
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw $disk_address_packet, %si
    movb $0x42, %ah
    int $0x13
    jc failed
    movw $STANDIN_SEGMENT, %ax
    movw %ax, %ds
    movw %ax, %es
    ljmp $STANDIN_SEGMENT, $0x100
failed:
    movw $shutdown, %si
    movw $shutdown_end - shutdown, %cx
    movw $0x8900, %dx
    rep outsb
    cli
1:  hlt
    jmp 1b

    .balign 4
disk_address_packet:
    .byte 16, 0
    .word BOOT_DISK_STANDIN_SECTORS
    .word 0x100, STANDIN_SEGMENT
    .long BOOT_DISK_STANDIN_LBA, 0
shutdown:
    .ascii "Shutdown"
shutdown_end:

    .org 510
    .byte 0x55, 0xAA

    .section .note.GNU-stack, "", @progbits
