// KEYSHOT.COM, a test tool: stays resident on the BIOS keyboard interrupt
// and, each time a program waits for a key (functions 00h and 10h) while
// the screen is in mode 13h, first writes what the screen shows to
// SHOT1.BIN, SHOT2.BIN, ...: the 64,000 bytes of video memory, then the 256
// DAC entries as read back from the VGA (768 bytes, 6 bits each). Then the
// key wait goes on in the BIOS as before. It leaves out other video modes
// and more than nine pictures.
//
//   INT 21h 35h/25h   get and set the vector of INT 16h
//   INT 21h 3Ch, 40h, 3Eh   create, write, close the picture file
//   INT 21h 31h   terminate and stay resident, DX paragraphs kept
//   INT 10h 0Fh   current video mode -> AL
//   OUT 3C7h      DAC read index; IN 3C9h red, green, blue in turn

    .code16
    .set VIDEO_MEMORY_SEGMENT, 0xA000
    .set SCREEN_BYTES, 64000
    .set PALETTE_BYTES, 768
    .set DAC_READ_INDEX, 0x3C7
    .set DAC_DATA, 0x3C9

    .section .text.entry, "ax"
    .globl _start
_start:
    jmp install

keyboard_handler:
    cmpb $0x00, %ah
    je take_picture
    cmpb $0x10, %ah
    jne go_on
take_picture:
    pushal
    pushw %ds
    pushw %es
    sti
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movb $0x0F, %ah
    int $0x10
    cmpb $0x13, %al
    jne picture_taken
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $picture_file_name, %dx
    int $0x21
    jc picture_taken
    movw %ax, %bx
    pushw %ds
    movw $VIDEO_MEMORY_SEGMENT, %ax
    movw %ax, %ds
    movb $0x40, %ah
    movw $SCREEN_BYTES, %cx
    xorw %dx, %dx
    int $0x21
    popw %ds
    movw $DAC_READ_INDEX, %dx
    xorb %al, %al
    outb %al, %dx
    movw $DAC_DATA, %dx
    movw $palette, %di
    movw $PALETTE_BYTES, %cx
1:  inb %dx, %al
    stosb
    loop 1b
    movb $0x40, %ah
    movw $PALETTE_BYTES, %cx
    movw $palette, %dx
    int $0x21
    movb $0x3E, %ah
    int $0x21
    incb picture_number
picture_taken:
    popw %es
    popw %ds
    popal
go_on:
    ljmp *%cs:bios_keyboard_vector

bios_keyboard_vector:
    .word 0, 0
picture_file_name:
    .ascii "SHOT"
picture_number:
    .ascii "1.BIN\0"
palette:
    .fill PALETTE_BYTES, 1, 0
resident_end:

install:
    movw $0x3516, %ax
    int $0x21
    movw %bx, bios_keyboard_vector
    movw %es, bios_keyboard_vector + 2
    movw $0x2516, %ax
    movw $keyboard_handler, %dx
    int $0x21
    movw $resident_end + 15, %dx
    shrw $4, %dx
    movw $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
