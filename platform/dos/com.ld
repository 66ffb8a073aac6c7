/* Layout of a DOS .COM: one segment, the image loaded at offset 100h right
   after the program segment prefix, entry at its first byte. Code, then
   read-only data, then data; the zero-initialised data (bss) follows the
   image and is cleared by the start-up code. The stack grows down from the
   top of the same 64 KB segment. A section this script does not place
   stops the link (--orphan-handling=error). */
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
    /* Tables of position-independent or dynamically linked code: always
       empty here, as the code is neither. */
    .dynamic_tables : {
        *(.got) *(.got.plt) *(.igot.plt) *(.plt) *(.iplt) *(.rel.*)
    }
    /* Debugging information, outside the image. */
    .debug_info 0 : { *(.debug_info) }
    .debug_abbrev 0 : { *(.debug_abbrev) }
    .debug_line 0 : { *(.debug_line) }
    .debug_line_str 0 : { *(.debug_line_str) }
    .debug_str 0 : { *(.debug_str) }
    .debug_aranges 0 : { *(.debug_aranges) }
    .debug_rnglists 0 : { *(.debug_rnglists) }
    .debug_loclists 0 : { *(.debug_loclists) }
    .debug_ranges 0 : { *(.debug_ranges) }
    .debug_loc 0 : { *(.debug_loc) }
    .debug_frame 0 : { *(.debug_frame) }
    .symtab 0 : { *(.symtab) }
    .strtab 0 : { *(.strtab) }
    .shstrtab 0 : { *(.shstrtab) }
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
    }
    ASSERT(SIZEOF(.dynamic_tables) == 0, "the code must be neither position-independent nor dynamically linked")
    ASSERT(SIZEOF(.init_array) == 0, "global data must be initialised at load: nothing runs constructors")
    ASSERT(bss_end <= 0x10000 - STACK_RESERVE, "the program and its stack do not fit one 64 KB segment")
}
