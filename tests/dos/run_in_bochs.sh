#!/bin/bash
# Runs a DOS program in Bochs, an emulator that enforces real-mode segment
# limits as every 386 does, under the test DOS stand-in (standin.S) booted
# from a disk of our own (boot_disk.cpp), headless (the terminal display
# under script, into /dev/null).
#
#   run_in_bochs.sh DOS_BUILD_DIR BOOT_DISK NATIVE_PROGRAM WORK_AREA_CHECKER CASE
#
# CASE "limits" runs LIMITS.COM: a 32-bit offset above FFFFh must fault
# through DS and SS at start and after a DOS call, and must not once
# dos_enable_32bit_offsets has set the limits; an emulator that ignores the
# limits fails it. Any other case (dos_case.sh) runs ECC16.COM with that
# typed line and the four keys, and checks what the DOSBox run checks: the
# transcript (COM1) equals the native program's byte for byte, the return
# code, text mode 03h at the end, the screens at the three key waits and
# the memory left, the message on standard error (COM3). The stand-in's
# report (COM2) names any exception or unsupported call with its CS:IP.
# Bochs is killed if the run does not end in time; the temporary folder is
# removed on every way out.
set -u
dos_build=$(cd "$1" && pwd) || exit 1
boot_disk=$(readlink -f "$2") || exit 1
native_program=$(readlink -f "$3") || exit 1
work_area_checker=$(readlink -f "$4") || exit 1
script_dir=$(cd "$(dirname "$0")" && pwd) || exit 1
case_name=$5
run_limit_seconds=${ECC16_BOCHS_LIMIT_SECONDS:-300}
keys=kkkk
memory_end_segment=6000                 # PSP word 2: 320 KB for the program
short_memory_end_segment=3000           # 128 KB above the PSP, short of 252 KB

. "$script_dir/dos_case.sh"
for tool in bochs script; do
    command -v $tool > /dev/null || fail "$tool is not installed (Debian's packages bochs bochsbios vgabios bochs-term)"
done

start_work_folder ecc16-bochs

if [ "$case_name" = limits ]; then
    program=LIMITS.COM
    files="LIMITS.COM"
    line=-
    run_keys=""
    expected_status=0
else
    dos_case_setup
    program=ECC16.COM
    files="ECC16.COM HUBBLE.PCX SPLASH.PCX"
    line=$work/line.bin
    run_keys=$keys
    [ -n "$memory_held" ] && memory_end_segment=$short_memory_end_segment
fi
disk_files=""
for file in $files; do
    [ "$file" = "${missing_picture:-}" ] && continue
    [ -f "$dos_build/$file" ] || fail "$file is not built in $dos_build"
    disk_files="$disk_files $dos_build/$file"
done
geometry=$("$boot_disk" make "$work/disk.img" "$dos_build/BOOTSECT.BIN" "$dos_build/STANDIN.BIN" \
    "$line" "$run_keys" "$memory_end_segment" $disk_files) || fail "the test disk cannot be made"
sed -e "s#@WORK@#$work#g" -e "s#@GEOMETRY@#$geometry#" "$script_dir/bochsrc.in" > "$work/bochsrc" || exit 1
# Debian's Bochs has its debugger built in, which waits for commands.
printf 'c\nquit\n' > "$work/commands"

started_ns=$(date +%s%N)
cd "$work" || exit 1
run_emulator Bochs "$run_limit_seconds" "$work/terminal.log" \
    env TERM=xterm script -qec "exec bochs -q -f bochsrc -rc commands" /dev/null
run_ms=$((($(date +%s%N) - started_ns) / 1000000))

report=$(cat "$work/report.txt" 2>/dev/null)
ended_line=$(printf '%s\n' "$report" | grep '^ended: ')
if [ -z "$ended_line" ]; then
    echo "--- the stand-in's report:" >&2
    printf '%s\n' "$report" >&2
    echo "--- Bochs's log, its last lines:" >&2
    grep -v '^[0-9]*i\[' "$work/bochs.log" 2>/dev/null | tail -n 15 >&2
    fail "the program did not end through DOS function 4Ch"
fi
status=$((16#$(printf '%s' "$ended_line" | sed -n 's/^ended: return code \([0-9A-F]*\)h.*/\1/p')))
mode=$(printf '%s' "$ended_line" | sed -n 's/.*video mode \([0-9A-F]*\)h.*/\1/p')
screens=$(printf '%s' "$ended_line" | sed -n 's/.*screens \([0-9]*\)$/\1/p')
# Bochs's log lines start with its tick count: one tick per instruction.
instructions=$(sed -n 's/^0*\([0-9]*\)p\[UNMAP *\] >>PANIC<< Shutdown port.*/\1/p' "$work/bochs.log")
[ "$status" -eq "$expected_status" ] || fail "return code $status, expected $expected_status"
[ "$mode" = 03 ] || fail "the screen is not back in text mode 03h: mode ${mode}h"
touch "$work/com1.bin" "$work/com3.bin"
summary="status $status, $instructions instructions in $((run_ms / 1000)).$((run_ms % 1000 / 100)) s"

if [ "$case_name" = limits ]; then
    printf '%s\r\n' \
        "start: DS:[10000h] exception 0Dh, SS:[EBP=10000h] exception 0Ch" \
        "4 GB limits: DS:[10000h] no exception, SS:[EBP=10000h] no exception, the same byte" \
        "after INT 21h: DS:[10000h] exception 0Dh, SS:[EBP=10000h] exception 0Ch" \
        "4 GB limits: DS:[10000h] no exception, SS:[EBP=10000h] no exception, the same byte" \
        > "$work/expected.txt"
    cmp -s "$work/expected.txt" "$work/com1.bin" || {
        cat "$work/com1.bin" >&2
        fail "the segment limits are not enforced, or not set, as a 386 does (above; expected below)
$(cat "$work/expected.txt")"
    }
    echo "ok ($case_name): the limits fault and are lifted as on a 386; $summary"
    exit 0
fi

expect_on_standard_error() {
    grep -aq "$1" "$work/com3.bin" || { cat "$work/com3.bin" >&2; fail "$2"; }
}
if [ -n "$memory_held" ]; then
    expect_on_standard_error "Memoire insuffisante: ECC16 a besoin de 252 Ko" "no message says memory is short"
    [ -s "$work/com1.bin" ] && fail "the program printed before it checked the memory"
    echo "ok ($case_name): the memory check stops the program; $summary"
    exit 0
fi
if [ -n "$missing_picture" ]; then
    expect_on_standard_error "Impossible de charger hubble.pcx: fichier introuvable" \
        "no message names the missing picture"
fi
[ "$screens" = 3 ] || fail "$screens screens taken at key waits in mode 13h, expected 3"
"$boot_disk" take "$work/disk.img" "$work" 3 || fail "the screens and the memory cannot be read back"
first_picture=$dos_build/HUBBLE.PCX
[ -n "$missing_picture" ] && first_picture=-
check_work_area "$dos_build" "$work_area_checker" "$work/WORK.BIN" "$first_picture" "$dos_build/SPLASH.PCX" "$work"
compare_with_native "$native_program" "$keys" "$work/com1.bin" "$run_limit_seconds"
echo "ok ($case_name): $typed_length typed bytes, $(stat -c %s "$work/com1.bin") transcript bytes identical, $summary"
