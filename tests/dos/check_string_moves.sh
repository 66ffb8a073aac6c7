#!/bin/sh
# Fails when the DOS program holds a string instruction (movs, stos, lods,
# cmps, scas) that addresses with SI or DI alone outside its start-up code:
# under -m16 the program's pointers are 32-bit offsets, and such an
# instruction would reach only the first 64 KB of the segment (not the
# work area, not video memory). The start-up code clears the bss, which lies
# below 64 KB, with one on purpose.
#
#   check_string_moves.sh ECC16.elf
objdump -d -m i8086 "$1" | awk '
    /^[0-9a-f]+ <.*>:$/ { function_name = $2 }
    /(movs|stos|lods|cmps|scas)/ && /\((%si|%di)\)/ && function_name != "<_start>:" {
        print function_name " " $0; found = 1
    }
    END { exit found }' || { echo "string instructions with 16-bit addressing (above)"; exit 1; }
