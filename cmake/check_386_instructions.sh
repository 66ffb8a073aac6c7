#!/bin/sh
# Fails when a DOS program's code holds an instruction that a 386 without a
# coprocessor cannot execute: the 486's (bswap, cmpxchg, xadd, invd, wbinvd,
# invlpg), the Pentium's and later ones (cpuid, rdtsc, rdmsr, wrmsr, rsm,
# cmpxchg8b, cmov, ud2, the long NOPs, endbr32, sysenter and the like), CR4,
# MMX and SSE registers, any x87 instruction, and bytes the disassembler
# cannot decode. Bochs models a later processor and runs them all, so only
# this check keeps them out. The code is read as the processor reads it:
# the image disassembled in 16-bit mode from offset 100h, over the range of
# the ELF file's .text section when it is given, else over the whole image.
#
#   check_386_instructions.sh [--remove-refused] PROGRAM.COM [PROGRAM.elf]
# As a build step (--remove-refused) it removes the files it refuses, so
# that the next build links again rather than keep them.
remove_refused=""
[ "$1" = --remove-refused ] && { remove_refused=yes; shift; }
image=$1
elf=${2:-}
range=""
if [ -n "$elf" ]; then
    text=$(objdump -h "$elf" | awk '$2 == ".text" { print $4, $3 }')
    [ -n "$text" ] || { echo "$elf: no .text section"; exit 1; }
    set -- $text
    range="--start-address=0x$1 --stop-address=$(($(printf '0x%s' "$1") + $(printf '0x%s' "$2")))"
fi
# shellcheck disable=SC2086
objdump -D -b binary -m i386 -M data16,addr16 --adjust-vma=0x100 $range "$image" > "${TMPDIR:-/tmp}/check386.$$" ||
    { rm -f "${TMPDIR:-/tmp}/check386.$$"; echo "$image: cannot be disassembled"; exit 1; }
awk -F'\t' '
    NF >= 3 {
        instruction = " " $3 " "
        if (instruction ~ / (bswap|cmpxchg|cmpxchg8b|xadd|invd|wbinvd|invlpg|cpuid|rdtscp?|rdmsr|wrmsr|rdpmc|rsm|ud[012]|cmov[a-z]*|nop[wl]|endbr32|endbr64|sysenter|sysexit|syscall|sysret|popcnt|lzcnt|tzcnt|movbe|crc32|prefetch[a-z0-9]*|[lsm]fence|clflush|fxsave|fxrstor|emms|xgetbv|f[a-z0-9][a-z0-9]+) / ||
            instruction ~ /%([xy]?mm[0-9]|cr4)/ || instruction ~ /\(bad\)|^ \.byte/) {
            print "not a 386 instruction: " $0; found = 1
        }
    }
    END { exit found }' "${TMPDIR:-/tmp}/check386.$$"
status=$?
rm -f "${TMPDIR:-/tmp}/check386.$$"
if [ "$status" -ne 0 ]; then
    echo "$image: instructions newer than the 386 (above)"
    [ -n "$remove_refused" ] && rm -f "$image" $elf
fi
exit "$status"
