// LIMITS.COM, a test tool: shows whether the processor enforces real-mode
// segment limits, and what the DOS program's dos_enable_32bit_offsets
// (linked in from platform/dos/segment_limits.S) does to them. At four
// moments it writes a byte through DS at the 32-bit offset 10000h and reads
// it back through SS with EBP = 10000h, catching exceptions 0Ch (stack
// segment) and 0Dh (general protection) itself, and prints one line each:
//
//   start            the limits DOS leaves: both accesses must fault
//   4 GB limits      after dos_enable_32bit_offsets: both must work
//   after INT 21h    after a DOS call (write of 0 bytes to handle 1) under a
//                    DOS that hands back 64 KB limits, as the test DOS does
//   4 GB limits      after dos_enable_32bit_offsets again
//
// A processor or emulator that ignores the limits (DOSBox, QEMU's TCG)
// prints "no exception" on the first line. It leaves out CS, which no
// 32-bit offset reaches.
//
//   INT 21h 09h   print a '$'-ended line
//   INT 21h 40h   write CX = 0 bytes to handle 1: only a DOS call
//   INT 21h 4Ch   end with return code 0
//   0000:0030h, 0000:0034h   vectors 0Ch and 0Dh, set directly and restored

    .code16
    .set PROBE_OFFSET, 0x10000
    .set NO_FAULT, 0xFF
    .set VECTOR_0C_ADDRESS, 0x0C * 4

    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    xorw %ax, %ax
    movw %ax, %es
    cli
    movl %es:VECTOR_0C_ADDRESS, %eax
    movl %eax, old_vector_0C
    movl %es:VECTOR_0C_ADDRESS + 4, %eax
    movl %eax, old_vector_0D
    movw $fault_0C, %es:VECTOR_0C_ADDRESS
    movw %cs, %es:VECTOR_0C_ADDRESS + 2
    movw $fault_0D, %es:VECTOR_0C_ADDRESS + 4
    movw %cs, %es:VECTOR_0C_ADDRESS + 6
    sti
    pushw %ds
    popw %es

    movb $0x41, %dl
    call probe
    movw %ax, results
    movb %cl, results_read_back
    calll dos_enable_32bit_offsets
    movb $0x42, %dl
    call probe
    movw %ax, results + 2
    movb %cl, results_read_back + 1
    movb $0x40, %ah
    movw $1, %bx
    xorw %cx, %cx
    int $0x21
    movb $0x43, %dl
    call probe
    movw %ax, results + 4
    movb %cl, results_read_back + 2
    calll dos_enable_32bit_offsets
    movb $0x44, %dl
    call probe
    movw %ax, results + 6
    movb %cl, results_read_back + 3

    xorw %ax, %ax
    movw %ax, %es
    cli
    movl old_vector_0C, %eax
    movl %eax, %es:VECTOR_0C_ADDRESS
    movl old_vector_0D, %eax
    movl %eax, %es:VECTOR_0C_ADDRESS + 4
    sti
    pushw %ds
    popw %es

    xorw %bx, %bx
1:  movw %bx, %si
    shlw $1, %si
    movw labels(%si), %dx
    call print
    movw $text_ds, %dx
    call print
    movb results(%si), %al
    call print_result
    movw $text_ss, %dx
    call print
    movb results + 1(%si), %al
    call print_result
    cmpb $NO_FAULT, results + 1(%si)
    jne 2f
    movw $text_reads_back, %dx
    movb results_read_back(%bx), %al
    leaw 0x41(%bx), %cx
    cmpb %cl, %al
    je 3f
    movw $text_reads_another, %dx
3:  call print
2:  movw $text_line_end, %dx
    call print
    incw %bx
    cmpw $4, %bx
    jb 1b
    movw $0x4C00, %ax
    int $0x21

// Writes DL through DS at PROBE_OFFSET, then reads SS:[EBP = PROBE_OFFSET]
// into CL: AL gets the vector of the exception the write raised (FFh for
// none), AH that of the read.
probe:
    movb $NO_FAULT, fault_vector
    movw $1f, resume_offset
    movl $PROBE_OFFSET, %ebx
    movb %dl, (%ebx)
1:  movb fault_vector, %al
    pushw %ax
    movb $NO_FAULT, fault_vector
    movw $2f, resume_offset
    movl $PROBE_OFFSET, %ebp
    xorb %cl, %cl
    movb (%ebp), %cl
2:  popw %ax
    movb fault_vector, %ah
    ret

// Real-mode exceptions push no error code: the handler notes the vector and
// returns to resume_offset, past the access that faulted.
fault_0C:
    movb $0x0C, %cs:fault_vector
    jmp resume
fault_0D:
    movb $0x0D, %cs:fault_vector
resume:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw %cs:resume_offset, %ax
    movw %ax, 2(%bp)
    popw %ax
    popw %bp
    iret

print:                                   // DX: a '$'-ended text
    pushw %ax
    movb $0x09, %ah
    int $0x21
    popw %ax
    ret

print_result:                            // AL: a vector, or NO_FAULT
    movw $text_no_exception, %dx
    cmpb $NO_FAULT, %al
    je print
    movb %al, %ah
    shrb $4, %al
    call hex_digit
    movb %al, vector_digits
    movb %ah, %al
    andb $0x0F, %al
    call hex_digit
    movb %al, vector_digits + 1
    movw $text_exception, %dx
    jmp print
hex_digit:
    addb $'0', %al
    cmpb $'9', %al
    jbe 1f
    addb $'A' - '9' - 1, %al
1:  ret

    .section .rodata
labels:
    .word text_start, text_enabled, text_after_call, text_enabled
text_start:
    .ascii "start: $"
text_enabled:
    .ascii "4 GB limits: $"
text_after_call:
    .ascii "after INT 21h: $"
text_ds:
    .ascii "DS:[10000h] $"
text_ss:
    .ascii ", SS:[EBP=10000h] $"
text_no_exception:
    .ascii "no exception$"
text_reads_back:
    .ascii ", the same byte$"
text_reads_another:
    .ascii ", another byte$"
text_line_end:
    .ascii "\r\n$"

    .section .data
text_exception:
    .ascii "exception "
vector_digits:
    .ascii "00h$"
    .balign 4
old_vector_0C:
    .long 0
old_vector_0D:
    .long 0
results:                                 // write, read: vectors
    .fill 8, 1, 0
results_read_back:
    .fill 4, 1, 0
fault_vector:
    .byte 0
    .balign 2
resume_offset:
    .word 0

    .section .note.GNU-stack, "", @progbits
