#!/bin/sh
# The 386 instruction check against small images: each later instruction
# alone between NOPs must be refused, by name, and an image of 386
# instructions that the compiled code and the start-up code use must pass.
#
#   check_386_instructions_test.sh cmake/check_386_instructions.sh
checker=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-check386.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
write_image() {
    for byte in 90 $1 90; do printf "\\$(printf %03o $((0x$byte)))"; done > "$work/TEST.COM"
}

while read -r name bytes; do
    [ -z "$name" ] && continue
    write_image "$bytes"
    if output=$("$checker" "$work/TEST.COM"); then
        echo "FAIL: $name ($bytes) passed the 386 check"; failures=$((failures + 1))
    elif ! printf '%s' "$output" | grep -q "not a 386 instruction:.*$name"; then
        echo "FAIL: $name ($bytes) refused without its name: $output"; failures=$((failures + 1))
    fi
done <<'TABLE'
bswap       66 0F C8
cmpxchg     0F B1 C8
xadd        0F C1 C8
invd        0F 08
wbinvd      0F 09
invlpg      0F 01 3F
cpuid       0F A2
rdtsc       0F 31
rdmsr       0F 32
wrmsr       0F 30
rsm         0F AA
cmpxchg8b   0F C7 0F
cmovb       0F 42 C1
ud2         0F 0B
nopw        0F 1F 00
endbr32     F3 0F 1E FB
sysenter    0F 34
%cr4        0F 20 E0
%mm1        0F 6F C1
%xmm1       0F 28 C1
flds        D9 07
(bad)       0F 04
TABLE

# movzwl, bt, shld, pushal, setb, lgdtl, CR0 both ways, smsw, addr32 rep movsb, loop, jcxz
write_image "66 0F B7 C0 0F A3 C8 0F A4 C8 04 66 60 0F 92 C0 66 0F 01 16 00 01 0F 20 C0 0F 22 C0 0F 01 E0 67 F3 A4 E2 FE E3 FE"
"$checker" "$work/TEST.COM" || { echo "FAIL: 386 instructions refused"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "ok: 22 later instructions refused, the 386 ones passed"
exit "$failures"
