/* Layout of a DOS .COM: one segment, the image loaded at offset 100h right
   after the program segment prefix, entry at its first byte. Code, then
   read-only data, then data; the zero-initialised data (bss) follows the
   image and is cleared by the start-up code. The stack grows down from the
   top of the same 64 KB segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_RESERVE = 0x2000;

SECTIONS
{
    . = 0x100;
    .text : {
        *(.text.entry)
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
    }
    .init_array : {
        *(.init_array*) *(.ctors*)
    }
    image_end = .;
    .bss (NOLOAD) : ALIGN(4) {
        bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        bss_end = .;
    }
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
    }
    ASSERT(SIZEOF(.init_array) == 0, "global data must be initialised at load: nothing runs constructors")
    ASSERT(bss_end <= 0x10000 - STACK_RESERVE, "the program and its stack do not fit one 64 KB segment")
}
