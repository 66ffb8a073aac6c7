// SCREEN.COM, a test tool: writes to standard output what a user sees once
// a program has ended: the BIOS video mode as "mode " and two hexadecimal
// digits (03 for 80-column colour text), then the 25 rows of the text
// screen, 80 characters each, every line ended by CR LF. It leaves out the
// colours and any screen but the 80x25 colour text one at B800h.
//
//   INT 10h 0Fh   current video mode -> AL
//   INT 21h 40h   write CX bytes at DS:DX to handle BX (1, standard output)
//   INT 21h 4Ch   end with return code 0

    .code16
    .set STANDARD_OUTPUT, 1
    .set TEXT_SCREEN_SEGMENT, 0xB800
    .set ROWS, 25
    .set COLUMNS, 80

    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    movb $0x0F, %ah
    int $0x10
    movb %al, %bl
    shrb $4, %al
    call hex_digit
    movb %al, mode_digits
    movb %bl, %al
    andb $0x0F, %al
    call hex_digit
    movb %al, mode_digits + 1
    movw $mode_line, %dx
    movw $mode_line_end - mode_line, %cx
    call write

    xorw %si, %si
    movw $ROWS, %bp
next_row:
    pushw %ds
    movw $TEXT_SCREEN_SEGMENT, %ax
    movw %ax, %ds
    movw $row_text, %di
    movw $COLUMNS, %cx
1:  lodsw                               // character, then its attribute
    stosb
    loop 1b
    popw %ds
    movw $row_text, %dx
    movw $COLUMNS + 2, %cx
    call write
    decw %bp
    jnz next_row

    movw $0x4C00, %ax
    int $0x21

// Writes CX bytes at DS:DX to standard output.
write:
    movb $0x40, %ah
    movw $STANDARD_OUTPUT, %bx
    int $0x21
    ret

// AL (0 to 15) -> its upper-case hexadecimal digit in AL.
hex_digit:
    addb $'0', %al
    cmpb $'9', %al
    jbe 1f
    addb $'A' - '9' - 1, %al
1:  ret

    .section .data
mode_line:
    .ascii "mode "
mode_digits:
    .ascii "00\r\n"
mode_line_end:
row_text:
    .fill COLUMNS, 1, ' '
    .ascii "\r\n"

    .section .note.GNU-stack, "", @progbits
