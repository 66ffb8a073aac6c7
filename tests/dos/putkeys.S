// PUTKEYS.COM, a test tool: puts each character of its command line (after
// the blanks that lead it) into the BIOS keyboard buffer as a key press, so
// that a program started after it finds them there. "PUTKEYS abcd" queues
// four keys. It leaves out scan codes (0) and keys the command line cannot
// carry; the buffer holds 15 keys.
//
//   PSP 80h       length of the command line, its characters from 81h
//   INT 16h 05h   store CH scan code, CL character in the keyboard buffer
//   INT 21h 4Ch   end; return code 1 when the buffer was full

    .code16
    .set COMMAND_LINE_LENGTH, 0x80
    .set COMMAND_LINE, 0x81

    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    movw $COMMAND_LINE, %si
    movb COMMAND_LINE_LENGTH, %bl
    xorb %bh, %bh
    leaw COMMAND_LINE(%bx), %di         // one past the last character
skip_blanks:
    cmpw %di, %si
    jae done
    cmpb $' ', (%si)
    jne next_key
    incw %si
    jmp skip_blanks
next_key:
    cmpw %di, %si
    jae done
    lodsb
    movb %al, %cl
    xorb %ch, %ch
    movb $0x05, %ah
    int $0x16
    testb %al, %al                      // AL = 1: the buffer was full
    jz next_key
    movw $0x4C01, %ax
    int $0x21
done:
    movw $0x4C00, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
