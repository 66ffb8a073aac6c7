// STANDIN.BIN, a DOS stand-in for tests only: booted from the test disk
// (tests/dos/boot_disk.h) in an emulated PC, it runs one .COM program the
// way DOS would and reports what happened. It loads the disk's files into a
// RAM disk, fills the program's memory with A5h, builds the program segment
// prefix at PROGRAM_PSP_SEGMENT with the memory word the run sector gives,
// puts the run's keys into the BIOS keyboard buffer and starts the program
// at PSP:0100h with SP = FFFEh.
//
// It answers just the INT 21h functions the demonstration calls:
//   02h 09h       console output: COM1 (0Ah 0Dh as any other byte)
//   0Ah           line input: the run's one scripted line, echoed with its
//                 CR as DOS echoes typing, a Backspace (08h) taking back the
//                 last character as DOS does; characters past the buffer's
//                 capacity are dropped
//   3Dh 3Eh 3Fh 42h   open (read only, names in any case), close, read and
//                 move the pointer of the RAM disk's files
//   40h           write: handle 1 to COM1, handle 2 to COM3
//   4Ch           end: the first 64,000 bytes of the program's segment and
//                 the work area 64 KB above it are written to the disk, and
//                 the return code, the video mode and the number of screens
//                 taken are reported
// and it hands back 64 KB segment limits on return from every INT 21h, 10h,
// 16h and 1Ah call, as real-mode code that switches to protected mode may
// (an INT 15h block move under a RAM disk or a disk cache): a program that
// needs 4 GB limits must set them again after each call. INT 21h runs on a
// stack of the stand-in's own, as DOS does.
//
// The BIOS stays for INT 10h, 16h and 1Ah. Each key wait (INT 16h 00h or
// 10h) in mode 13h first writes the screen to the disk: video memory, then
// the DAC read back. A key wait with the keyboard buffer empty, a second
// line input, a processor exception (00h, 06h, 0Ch, 0Dh), an INT 20h or
// 22h-2Fh, and any other DOS function are reported on COM2 with the
// caller's CS:IP, and end the run. Every end writes "Shutdown" to Bochs's
// shutdown port. It leaves out the environment, the command line, memory
// allocation, devices and writable files.
//
//   INT 13h 42h, 43h   extended disk read and write
//   INT 16h 05h        put a key into the keyboard buffer
//   OUT 3C7h, IN 3C9h  DAC read index and data
//   3F8h, 2F8h, 3E8h   COM1, COM2, COM3: 115,200 baud, polled, no interrupts
//   OUT 21h            the master PIC's mask: IRQ 3 to 7 off, so that vectors
//                      0Bh to 0Fh are the processor's exceptions alone
//   OUT 8900h          Bochs's shutdown port
#include "platform/dos/segment_limits.inc"
#include "tests/dos/boot_disk.h"

    .code16
    .set COM1, 0x3F8                     // the transcript
    .set COM2, 0x2F8                     // the report
    .set COM3, 0x3E8                     // standard error
    .set MAIN_STACK_TOP, 0x8000
    .set CALL_STACK_TOP, 0x6000          // for DOS calls, key waits and reports
    .set FIRST_FILE_HANDLE, 5
    .set MAX_HANDLES, 8
    .set NO_FILE, 0xFF
    .set BIOS_DATA_SEGMENT, 0x40
    .set BIOS_VIDEO_MODE, 0x49
    .set BIOS_KEYS_HEAD, 0x1A
    .set BIOS_KEYS_TAIL, 0x1C
    .set VIDEO_MEMORY_SEGMENT, 0xA000
    .set WORK_AREA_PARAGRAPHS_ABOVE_PSP, 0x1000
    .set DUMP_BLOCK_SECTORS, 125          // 64,000 bytes
    .set DUMP_BLOCK_PARAGRAPHS, 4000
    .set CHUNK_SECTORS, 64
    .set FLAGS_CARRY, 1
    .set FLAGS_RESULT_BITS, 0x08D5       // OF SF ZF AF PF CF

// The registers of an INT 21h call, pushed on the stand-in's stack (ES, DS,
// then PUSHAL: EDI, ESI, EBP, ESP first) and addressed through BP.
    .set FRAME_BX, 16
    .set FRAME_DX, 20
    .set FRAME_CX, 24
    .set FRAME_AX, 28
    .set FRAME_DS, 32

    .section .text.entry, "ax"
    .globl _start
_start:
    cli
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movw $MAIN_STACK_TOP, %sp
    sti
    cld
    movb %dl, boot_drive
    movw $COM1, %dx
    call open_serial_port
    movw $COM2, %dx
    call open_serial_port
    movw $COM3, %dx
    call open_serial_port
    inb $0x21, %al
    orb $0xF8, %al
    outb %al, $0x21

    movl $BOOT_DISK_RUN_LBA, %eax
    movw $1, %cx
    movw $run_sector, %bx
    call read_sectors
    jc disk_failed
    movw $run_sector + RUN_MAGIC_OFFSET, %si
    movw $run_magic, %di
    movw $8, %cx
    repe cmpsb
    jne no_run_sector

    call load_files
    call fill_program_memory
    call build_program_segment_prefix
    call install_vectors
    call queue_keys

    cli
    movw $PROGRAM_PSP_SEGMENT, %ax
    movw %ax, %ss
    xorw %sp, %sp
    pushw $0                             // a RET at the top level reaches PSP:0000
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %fs
    movw %ax, %gs
    sti
    pushw %ax
    pushw $0x100
    xorl %eax, %eax
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    xorl %esi, %esi
    xorl %edi, %edi
    xorl %ebp, %ebp
    lretw

// Each file of the run sector, in turn, into the RAM disk from
// RAM_DISK_SEGMENT on, each from a paragraph of its own.
load_files:
    movw run_sector + RUN_FILE_COUNT_OFFSET, %ax
    cmpw $RUN_MAX_FILES, %ax
    ja no_run_sector
    movw %ax, file_count
    xorw %si, %si                        // file index
    movw $run_sector + RUN_FILES_OFFSET, %di
next_file:
    cmpw file_count, %si
    jae files_loaded
    movw next_ram_disk_segment, %ax
    shlw $1, %si
    movw %ax, file_segments(%si)
    shrw $1, %si
    movl RUN_FILE_SIZE_OFFSET(%di), %ecx
    addl $BOOT_DISK_SECTOR_BYTES - 1, %ecx
    shrl $9, %ecx                        // sectors
    movl RUN_FILE_LBA_OFFSET(%di), %eax
next_chunk:
    jecxz file_loaded
    movl %ecx, %edx
    cmpl $CHUNK_SECTORS, %edx
    jbe 1f
    movl $CHUNK_SECTORS, %edx
1:  movw %dx, %bx
    shlw $5, %bx                         // paragraphs of the chunk
    addw next_ram_disk_segment, %bx
    jc files_too_large
    cmpw $RAM_DISK_END_SEGMENT, %bx
    ja files_too_large
    pushl %ecx
    pushw %bx
    movw %dx, %cx
    pushw next_ram_disk_segment
    popw %es
    xorw %bx, %bx
    call read_sectors
    popw %bx
    popl %ecx
    jc disk_failed
    movw %bx, next_ram_disk_segment
    movzwl %dx, %edx
    addl %edx, %eax
    subl %edx, %ecx
    jmp next_chunk
file_loaded:
    addw $RUN_FILE_ENTRY_BYTES, %di
    incw %si
    jmp next_file
files_loaded:
    pushw %ds
    popw %es
    ret

// A5h from the program segment prefix to the RAM disk: the memory a
// program finds is not zero, as on a PC that has been running.
fill_program_memory:
    movw $PROGRAM_PSP_SEGMENT, %bx
1:  movw %bx, %es
    xorw %di, %di
    movw $0x8000, %cx
    movw $0xA5A5, %ax
    rep stosw
    addw $0x1000, %bx
    cmpw $RAM_DISK_SEGMENT, %bx
    jb 1b
    pushw %ds
    popw %es
    ret

// The program segment prefix (INT 20h at 0000h, the memory word at 0002h,
// an empty command line) and the first file after it, at 0100h.
build_program_segment_prefix:
    movw $PROGRAM_PSP_SEGMENT, %ax
    movw %ax, %es
    xorw %di, %di
    movw $0x80, %cx
    xorw %ax, %ax
    rep stosw
    movw $0x20CD, %es:0
    movw run_sector + RUN_MEMORY_END_OFFSET, %ax
    movw %ax, %es:2
    movb $0x0D, %es:0x81
    movl run_sector + RUN_FILES_OFFSET + RUN_FILE_SIZE_OFFSET, %ecx
    cmpw $0, file_count
    je no_run_sector
    cmpl $0xFF00, %ecx
    ja program_too_large
    movw $0x100, %di
    pushw %ds
    movw file_segments, %ds
    xorw %si, %si
    rep movsb
    popw %ds
    pushw %ds
    popw %es
    ret

install_vectors:
    xorw %ax, %ax
    movw %ax, %es
    movl %es:0x10 * 4, %eax
    movl %eax, bios_vector_10
    movl %es:0x16 * 4, %eax
    movl %eax, bios_vector_16
    movl %es:0x1A * 4, %eax
    movl %eax, bios_vector_1A
    movw $vector_table, %si
1:  lodsw                                // vector, then handler
    cmpw $0xFFFF, %ax
    je 2f
    movw %ax, %di
    shlw $2, %di
    lodsw
    cli
    movw %ax, %es:(%di)
    movw %cs, %es:2(%di)
    sti
    jmp 1b
2:  pushw %ds
    popw %es
    ret

queue_keys:
    movw run_sector + RUN_KEY_COUNT_OFFSET, %cx
    cmpw $RUN_MAX_KEYS, %cx
    ja no_run_sector
    movw $run_sector + RUN_KEYS_OFFSET, %si
1:  jcxz 2f
    pushw %cx
    lodsb
    movb %al, %cl
    xorb %ch, %ch
    movb $0x05, %ah
    int $0x16
    popw %cx
    testb %al, %al
    jnz keyboard_buffer_full
    decw %cx
    jmp 1b
2:  ret

// EAX = first LBA, CX = sectors, ES:BX = buffer; carry on failure.
read_sectors:
    movb $0x42, disk_function
    jmp transfer_sectors
write_sectors:
    movb $0x43, disk_function
transfer_sectors:
    pushal
    movl %eax, disk_address_packet + 8
    movw %cx, disk_address_packet + 2
    movw %bx, disk_address_packet + 4
    movw %es, disk_address_packet + 6
    movb disk_function, %ah
    xorb %al, %al
    movb boot_drive, %dl
    movw $disk_address_packet, %si
    int $0x13
    popal
    ret

// ---- Serial ports

// DX = the port's base; 115,200 baud, 8 bits, no parity, no interrupts.
open_serial_port:
    pushw %ax
    addw $1, %dx
    xorb %al, %al
    outb %al, %dx                        // interrupts off
    addw $2, %dx
    movb $0x80, %al
    outb %al, %dx                        // divisor latch
    subw $3, %dx
    movb $1, %al
    outb %al, %dx
    incw %dx
    xorb %al, %al
    outb %al, %dx
    addw $2, %dx
    movb $0x03, %al
    outb %al, %dx                        // 8 bits, no parity, 1 stop bit
    incw %dx
    outb %al, %dx                        // DTR, RTS; OUT2 off: no IRQ
    subw $4, %dx
    popw %ax
    ret

// AL to the port whose base is in DX.
serial_put:
    pushw %ax
    addw $5, %dx
1:  inb %dx, %al
    testb $0x20, %al                     // transmitter holding register empty
    jz 1b
    subw $5, %dx
    popw %ax
    outb %al, %dx
    ret

drain_serial_port:                       // DX: the line status port
    inb %dx, %al
    testb $0x40, %al                     // transmitter empty
    jz drain_serial_port
    ret

// The report, on COM2, from DS = CS.
report_string:                           // SI: zero-terminated
    pushw %ax
    pushw %dx
    movw $COM2, %dx
1:  lodsb
    testb %al, %al
    jz 2f
    call serial_put
    jmp 1b
2:  popw %dx
    popw %ax
    ret
report_hex16:                            // AX
    xchgb %al, %ah
    call report_hex8
    xchgb %al, %ah
report_hex8:                             // AL
    pushw %ax
    shrb $4, %al
    call report_hex_digit
    popw %ax
    pushw %ax
    andb $0x0F, %al
    call report_hex_digit
    popw %ax
    ret
report_hex_digit:
    pushw %dx
    addb $'0', %al
    cmpb $'9', %al
    jbe 1f
    addb $'A' - '9' - 1, %al
1:  movw $COM2, %dx
    call serial_put
    popw %dx
    ret
// " at CS:IP" and the end of the line, from fault_segment and fault_offset.
report_caller:
    movw $text_at, %si
    call report_string
    movw fault_segment, %ax
    call report_hex16
    movb $':', %al
    call report_hex_digit_raw
    movw fault_offset, %ax
    call report_hex16
    movw $text_line_end, %si
    jmp report_string
report_hex_digit_raw:
    pushw %dx
    movw $COM2, %dx
    call serial_put
    popw %dx
    ret

// ---- Ends of the run

disk_failed:
    movw $text_disk_failed, %si
    jmp end_with_message
no_run_sector:
    movw $text_no_run_sector, %si
    jmp end_with_message
files_too_large:
    movw $text_files_too_large, %si
    jmp end_with_message
program_too_large:
    movw $text_program_too_large, %si
    jmp end_with_message
keyboard_buffer_full:
    movw $text_keyboard_buffer_full, %si
end_with_message:
    call report_string
    jmp shut_down

// Ends the run after a report about the caller at fault_segment:fault_offset:
// SI the text before " at". DS must be CS.
end_with_caller_report:
    call report_string
    call report_caller
shut_down:
    cli
    movw %cs, %ax
    movw %ax, %ds
    movw $COM1 + 5, %dx                  // each port's line status:
    call drain_serial_port               // what was written has left it
    movw $COM2 + 5, %dx
    call drain_serial_port
    movw $COM3 + 5, %dx
    call drain_serial_port
    movw $text_shutdown, %si
    movw $8, %cx
    movw $0x8900, %dx
    rep outsb
1:  hlt
    jmp 1b

// Leaves the caller's stack for the stand-in's call stack, from an
// interrupt handler: the caller's SS:SP is kept in caller_stack.
.macro enter_call_stack
    movw %ss, %cs:caller_stack + 2
    movw %sp, %cs:caller_stack
    pushw %cs
    popw %ss                             // no interrupt before the next instruction
    movw $CALL_STACK_TOP, %sp
.endm
.macro leave_call_stack
    movw %cs:caller_stack + 2, %ss
    movw %cs:caller_stack, %sp
.endm

// The caller's CS:IP, from the interrupt frame at caller_stack (plus BX
// bytes pushed before it) into fault_segment:fault_offset. DS must be CS.
note_caller:
    pushw %es
    pushw %di
    lesw caller_stack, %di
    addw %bx, %di
    movw %es:(%di), %ax
    movw %ax, fault_offset
    movw %es:2(%di), %ax
    movw %ax, fault_segment
    popw %di
    popw %es
    ret

// Processor exceptions and unsupported interrupts: each stub pushes its
// vector number.
.irp vector, 00, 06, 0C, 0D
exception_\vector:
    pushw $0x\vector
    jmp exception
.endr
.irp vector, 20, 22, 23, 24, 25, 26, 27, 28, 29, 2A, 2B, 2C, 2D, 2E, 2F
unsupported_interrupt_\vector:
    pushw $0x\vector
    jmp unsupported_interrupt
.endr
exception:
    movw $text_exception, %cs:vector_text
    jmp 1f
unsupported_interrupt:
    movw $text_unsupported_interrupt, %cs:vector_text
1:  cli
    enter_call_stack
    movw %cs, %ax
    movw %ax, %ds
    movw $2, %bx                         // the vector number pushed by the stub
    call note_caller
    lesw caller_stack, %di
    movw vector_text, %si
    call report_string
    movb %es:(%di), %al
    call report_hex8
    movw $text_h, %si
    jmp end_with_caller_report

// ---- 64 KB limits handed back

// Gives DS, ES, FS, GS and SS a 64 KB limit (load_data_segment_limits,
// shared with the program): the limits real-mode code finds after the BIOS
// block move. Every register and flag is kept.
hand_back_64k_limits:
    pushfw
    pushal
    cli
    movw %cs, %ax
    movzwl %ax, %eax
    shll $4, %eax
    addl $limits_table, %eax
    movl %eax, %cs:limits_table_pointer + 2
    load_data_segment_limits %cs:limits_table_pointer, 8
    popal
    popfw
    ret

// ---- BIOS calls passed on

// Calls the BIOS's handler, gives the caller the result flags (carry, zero
// and the rest) with its own interrupt flag, and hands back 64 KB limits.
.irp vector, 10, 16, 1A
bios_\vector:
    pushfw
    lcallw *%cs:bios_vector_\vector
    jmp return_bios_flags
.endr
return_bios_flags:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    pushfw
    popw %ax
    andw $FLAGS_RESULT_BITS, %ax
    andw $~FLAGS_RESULT_BITS, 6(%bp)
    orw %ax, 6(%bp)
    popw %ax
    popw %bp
    call hand_back_64k_limits
    iret

// INT 16h: a key wait first checks that a key is there and, in mode 13h,
// writes the screen to the disk.
keyboard_call:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x10, %ah
    jne bios_16
1:  cli
    enter_call_stack
    pushw %es
    pushw %ds
    pushal
    movw %cs, %ax
    movw %ax, %ds
    movw $BIOS_DATA_SEGMENT, %ax
    movw %ax, %es
    movw %es:BIOS_KEYS_HEAD, %ax
    cmpw %es:BIOS_KEYS_TAIL, %ax
    jne 2f
    xorw %bx, %bx
    call note_caller
    movw $text_no_key, %si
    jmp end_with_caller_report
2:  cmpb $0x13, %es:BIOS_VIDEO_MODE
    jne 3f
    call take_screen
3:  popal
    popw %ds
    popw %es
    leave_call_stack
    jmp bios_16

take_screen:
    movw screens_taken, %ax
    cmpw $BOOT_DISK_MAX_SHOTS, %ax
    jb 1f
    xorw %bx, %bx
    call note_caller
    movw $text_too_many_screens, %si
    jmp end_with_caller_report
1:  movw $BOOT_DISK_SHOT_SECTORS, %dx
    mulw %dx
    movzwl %ax, %eax
    addl $BOOT_DISK_SHOTS_LBA, %eax
    pushw $VIDEO_MEMORY_SEGMENT
    popw %es
    xorw %bx, %bx
    movw $BOOT_DISK_SCREEN_SECTORS, %cx
    call write_sectors
    jc disk_failed
    pushl %eax
    movw $0x3C7, %dx
    xorb %al, %al
    outb %al, %dx
    movw $0x3C9, %dx
    pushw %ds
    popw %es
    movw $palette, %di
    movw $768, %cx
4:  inb %dx, %al
    stosb
    loop 4b
    popl %eax
    addl $BOOT_DISK_SCREEN_SECTORS, %eax
    movw $palette, %bx
    movw $2, %cx
    call write_sectors
    jc disk_failed
    incw screens_taken
    ret

// ---- INT 21h

dos_call:
    enter_call_stack
    pushw %es
    pushw %ds
    pushal
    movw %sp, %bp
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    movb FRAME_AX + 1(%bp), %al
    movw $dos_functions, %si
1:  cmpb $0xFF, (%si)
    je dos_unsupported
    cmpb %al, (%si)
    je 2f
    addw $3, %si
    jmp 1b
2:  jmp *1(%si)

dos_unsupported:
    xorw %bx, %bx
    call note_caller
    movw $text_unsupported_function, %si
    call report_string
    movb FRAME_AX + 1(%bp), %al
    call report_hex8
    movw $text_h, %si
    jmp end_with_caller_report

// Carry clear, or AX = the DOS error code and carry set, in the caller's
// flags; then the caller's registers and stack back, with 64 KB limits.
dos_return_error:
    movw %ax, FRAME_AX(%bp)
    lesw caller_stack, %di
    orw $FLAGS_CARRY, %es:4(%di)
    jmp 1f
dos_return:
    lesw caller_stack, %di
    andw $~FLAGS_CARRY, %es:4(%di)
1:  call hand_back_64k_limits
    popal
    popw %ds
    popw %es
    leave_call_stack
    iret

dos_write_character:                     // 02h
    movb FRAME_DX(%bp), %al
    movb %al, FRAME_AX(%bp)
    movw $COM1, %dx
    call serial_put
    jmp dos_return

dos_write_string:                        // 09h
    movw FRAME_DS(%bp), %fs
    movw FRAME_DX(%bp), %si
    movw $COM1, %dx
1:  movb %fs:(%si), %al
    cmpb $'$', %al
    je 2f
    call serial_put
    incw %si
    jnz 1b
2:  movb $'$', FRAME_AX(%bp)
    jmp dos_return

dos_read_line:                           // 0Ah
    cmpw $0xFFFF, run_sector + RUN_LINE_LENGTH_OFFSET
    jne 1f
    xorw %bx, %bx
    call note_caller
    movw $text_no_line, %si
    jmp end_with_caller_report
1:  movw FRAME_DS(%bp), %es
    movw FRAME_DX(%bp), %di
    movzbw %es:(%di), %cx                // capacity, counting the CR
    jcxz 4f
    decw %cx                             // the characters it takes
    pushw %di
    addw $2, %di                         // where the next one goes
    xorw %bx, %bx                        // characters taken
    movw $run_sector + RUN_LINE_OFFSET, %si
    movw $COM1, %dx
3:  cmpw $0, run_sector + RUN_LINE_LENGTH_OFFSET
    je 5f
    decw run_sector + RUN_LINE_LENGTH_OFFSET
    lodsb
    cmpb $0x08, %al
    jne 6f
    testw %bx, %bx                       // Backspace takes the last one back,
    jz 3b                                // echoed as BS, a space, BS
    decw %bx
    decw %di
    call serial_put
    movb $' ', %al
    call serial_put
    movb $0x08, %al
    call serial_put
    jmp 3b
6:  cmpw %cx, %bx
    jae 3b
    stosb
    incw %bx
    call serial_put
    jmp 3b
5:  movb $0x0D, %al
    stosb
    call serial_put
    popw %di
    movb %bl, %es:1(%di)
4:  movw $0xFFFF, run_sector + RUN_LINE_LENGTH_OFFSET
    jmp dos_return

dos_open:                                // 3Dh
    cmpb $0, FRAME_AX(%bp)
    je 1f
    movw $5, %ax                         // access denied: the disk is read only
    jmp dos_return_error
1:  xorw %bx, %bx                        // file index
2:  cmpw file_count, %bx
    jae 6f
    movw %bx, %di
    imulw $RUN_FILE_ENTRY_BYTES, %di
    addw $run_sector + RUN_FILES_OFFSET, %di
    movw FRAME_DS(%bp), %fs
    movw FRAME_DX(%bp), %si
3:  movb %fs:(%si), %al
    cmpb $'a', %al
    jb 4f
    cmpb $'z', %al
    ja 4f
    subb $'a' - 'A', %al
4:  cmpb (%di), %al
    jne 5f
    testb %al, %al
    jz 7f
    incw %si
    incw %di
    jmp 3b
5:  incw %bx
    jmp 2b
6:  movw $2, %ax                         // file not found
    jmp dos_return_error
7:  xorw %si, %si                        // a free handle
8:  cmpb $NO_FILE, handle_files(%si)
    je 9f
    incw %si
    cmpw $MAX_HANDLES, %si
    jb 8b
    movw $4, %ax                         // too many open files
    jmp dos_return_error
9:  movb %bl, handle_files(%si)
    movw %si, %di
    shlw $2, %di
    movl $0, handle_positions(%di)
    leaw FIRST_FILE_HANDLE(%si), %ax
    movw %ax, FRAME_AX(%bp)
    jmp dos_return

// SI = the caller's BX as an index into the handle tables, BX = its file
// index; carry for a handle that designates no open file.
open_file_of_handle:
    movw FRAME_BX(%bp), %si
    subw $FIRST_FILE_HANDLE, %si
    jb 1f
    cmpw $MAX_HANDLES, %si
    jae 1f
    movzbw handle_files(%si), %bx
    cmpb $NO_FILE, %bl
    je 1f
    clc
    ret
1:  stc
    ret

dos_close:                               // 3Eh
    call open_file_of_handle
    jc invalid_handle
    movb $NO_FILE, handle_files(%si)
    jmp dos_return
invalid_handle:
    movw $6, %ax
    jmp dos_return_error

dos_read:                                // 3Fh
    cmpw $0, FRAME_BX(%bp)
    jne 1f
    xorw %bx, %bx
    call note_caller
    movw $text_standard_input, %si
    jmp end_with_caller_report
1:  call open_file_of_handle
    jc invalid_handle
    movw %bx, %di
    imulw $RUN_FILE_ENTRY_BYTES, %di
    movl run_sector + RUN_FILES_OFFSET + RUN_FILE_SIZE_OFFSET(%di), %ecx
    shlw $1, %bx
    movw file_segments(%bx), %ax         // the file's first paragraph
    shlw $2, %si
    movl handle_positions(%si), %edx
    subl %edx, %ecx                      // bytes left
    ja 2f
    xorl %ecx, %ecx
2:  movzwl FRAME_CX(%bp), %ebx
    cmpl %ebx, %ecx
    jbe 3f
    movl %ebx, %ecx
3:  addl %ecx, handle_positions(%si)
    movw %cx, FRAME_AX(%bp)
    // from AX:0 + EDX to the caller's DS:DX, CX bytes, in chunks that
    // keep both offsets within their segments
    movl %edx, %esi
    shrl $4, %esi
    addw %si, %ax
    andw $15, %dx
    movw %dx, %si
    movw FRAME_DS(%bp), %es
    movw FRAME_DX(%bp), %di
    movw %ax, %fs
4:  jcxz 6f
    movw %cx, %bx
    cmpw $0x8000, %bx
    jbe 5f
    movw $0x8000, %bx
5:  subw %bx, %cx
    pushw %cx
    movw %bx, %cx
    pushw %ds
    movw %fs, %ax
    movw %ax, %ds
    rep movsb
    popw %ds
    popw %cx
    movw %si, %ax                        // both pointers back to offsets below 16
    shrw $4, %ax
    movw %fs, %dx
    addw %ax, %dx
    movw %dx, %fs
    andw $15, %si
    movw %di, %ax
    shrw $4, %ax
    movw %es, %dx
    addw %ax, %dx
    movw %dx, %es
    andw $15, %di
    jmp 4b
6:  jmp dos_return

dos_write:                               // 40h
    movw FRAME_BX(%bp), %ax
    movw $COM1, %dx
    cmpw $1, %ax
    je 1f
    movw $COM3, %dx
    cmpw $2, %ax
    je 1f
    call open_file_of_handle
    jc invalid_handle
    movw $5, %ax                         // access denied: the disk is read only
    jmp dos_return_error
1:  movw FRAME_CX(%bp), %cx
    movw %cx, FRAME_AX(%bp)
    movw FRAME_DS(%bp), %fs
    movw FRAME_DX(%bp), %si
2:  jcxz 3f
    movb %fs:(%si), %al
    call serial_put
    incw %si
    decw %cx
    jmp 2b
3:  jmp dos_return

dos_seek:                                // 42h
    call open_file_of_handle
    jc invalid_handle
    movb FRAME_AX(%bp), %al
    shlw $2, %si
    xorl %edx, %edx
    cmpb $0, %al
    je 1f
    movl handle_positions(%si), %edx
    cmpb $1, %al
    je 1f
    imulw $RUN_FILE_ENTRY_BYTES, %bx
    movl run_sector + RUN_FILES_OFFSET + RUN_FILE_SIZE_OFFSET(%bx), %edx
    cmpb $2, %al
    je 1f
    movw $1, %ax                         // invalid function
    jmp dos_return_error
1:  movw FRAME_CX(%bp), %ax
    shll $16, %eax
    movw FRAME_DX(%bp), %ax
    addl %edx, %eax
    movl %eax, handle_positions(%si)
    movw %ax, FRAME_AX(%bp)
    shrl $16, %eax
    movw %ax, FRAME_DX(%bp)
    jmp dos_return

dos_terminate:                           // 4Ch
    movw $PROGRAM_PSP_SEGMENT, %ax
    movw %ax, %es
    xorw %bx, %bx
    movl $BOOT_DISK_WORK_LBA, %eax
    movw $DUMP_BLOCK_SECTORS, %cx
    call write_sectors
    jc disk_failed
    movw $PROGRAM_PSP_SEGMENT + WORK_AREA_PARAGRAPHS_ABOVE_PSP, %dx
    movw $3, %si
1:  addl $DUMP_BLOCK_SECTORS, %eax
    movw %dx, %es
    call write_sectors
    jc disk_failed
    addw $DUMP_BLOCK_PARAGRAPHS, %dx
    decw %si
    jnz 1b
    movw $text_ended, %si
    call report_string
    movb FRAME_AX(%bp), %al
    call report_hex8
    movw $text_video_mode, %si
    call report_string
    pushw $BIOS_DATA_SEGMENT
    popw %es
    movb %es:BIOS_VIDEO_MODE, %al
    call report_hex8
    movw $text_screens, %si
    call report_string
    movb screens_taken, %al
    call report_hex_digit
    movw $text_line_end, %si
    call report_string
    jmp shut_down

    .section .rodata
run_magic:
    .ascii "ECC16RUN"
vector_table:
.irp vector, 00, 06, 0C, 0D
    .word 0x\vector, exception_\vector
.endr
.irp vector, 20, 22, 23, 24, 25, 26, 27, 28, 29, 2A, 2B, 2C, 2D, 2E, 2F
    .word 0x\vector, unsupported_interrupt_\vector
.endr
    .word 0x10, bios_10
    .word 0x16, keyboard_call
    .word 0x1A, bios_1A
    .word 0x21, dos_call
    .word 0xFFFF
dos_functions:
    .byte 0x02
    .word dos_write_character
    .byte 0x09
    .word dos_write_string
    .byte 0x0A
    .word dos_read_line
    .byte 0x3D
    .word dos_open
    .byte 0x3E
    .word dos_close
    .byte 0x3F
    .word dos_read
    .byte 0x40
    .word dos_write
    .byte 0x42
    .word dos_seek
    .byte 0x4C
    .word dos_terminate
    .byte 0xFF
text_shutdown:
    .ascii "Shutdown"
text_disk_failed:
    .asciz "stand-in: the test disk cannot be read or written\n"
text_no_run_sector:
    .asciz "stand-in: the run sector is not valid\n"
text_files_too_large:
    .asciz "stand-in: the files do not fit the RAM disk\n"
text_program_too_large:
    .asciz "stand-in: the program is larger than FF00h bytes\n"
text_keyboard_buffer_full:
    .asciz "stand-in: the keys do not fit the keyboard buffer\n"
text_exception:
    .asciz "exception "
text_unsupported_interrupt:
    .asciz "unsupported interrupt "
text_unsupported_function:
    .asciz "unsupported DOS function "
text_no_key:
    .asciz "key wait with the keyboard buffer empty"
text_no_line:
    .asciz "line input with no line left to type"
text_standard_input:
    .asciz "read from standard input"
text_too_many_screens:
    .asciz "more key waits in mode 13h than screens kept"
text_h:
    .asciz "h"
text_at:
    .asciz " at "
text_line_end:
    .asciz "\n"
text_ended:
    .asciz "ended: return code "
text_video_mode:
    .asciz "h, video mode "
text_screens:
    .asciz "h, screens "

    .section .data
    .balign 8
limits_table:
    .quad 0
    .word 0xFFFF, 0                      // limit FFFFh in bytes, data, read/write
    .byte 0, 0x92, 0x00, 0
limits_table_pointer:
    .word 15
    .long 0
    .balign 4
disk_address_packet:
    .byte 16, 0
    .word 0, 0, 0
    .long 0, 0
bios_vector_10:
    .long 0
bios_vector_16:
    .long 0
bios_vector_1A:
    .long 0
caller_stack:                            // offset, segment
    .word 0, 0
handle_positions:
    .fill MAX_HANDLES, 4, 0
file_segments:
    .fill RUN_MAX_FILES, 2, 0
file_count:
    .word 0
next_ram_disk_segment:
    .word RAM_DISK_SEGMENT
screens_taken:
    .word 0
fault_segment:
    .word 0
fault_offset:
    .word 0
vector_text:
    .word 0
handle_files:
    .fill MAX_HANDLES, 1, NO_FILE
boot_drive:
    .byte 0
disk_function:
    .byte 0
run_sector:
    .fill BOOT_DISK_SECTOR_BYTES, 1, 0
palette:
    .fill 1024, 1, 0

    .section .note.GNU-stack, "", @progbits
