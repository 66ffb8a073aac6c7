#!/bin/bash
# Runs ECC16.COM in DOSBox, headless, for one case and checks what a user
# meets: the transcript (standard output redirected to a file inside DOS)
# is byte-identical to the native program's through a pipe for the same
# input, the return code seen by a batch file through ERRORLEVEL is the one
# expected, the screen is back in text mode 03h at the end, and a missing
# picture or missing memory is named on that screen. The work area the run
# leaves in DOS memory is dumped (DUMPWORK.COM) and checked by
# WORK_AREA_CHECKER: the last picture's pixels and palettes, the first
# picture's codewords; so are the screens (video memory and the DAC) that
# KEYSHOT.COM takes at the picture demonstration's three key waits.
#
#   run_in_dosbox.sh DOS_BUILD_DIR NATIVE_PROGRAM WORK_AREA_CHECKER CASE
#
# The four key presses go into the BIOS keyboard buffer first (PUTKEYS.COM),
# and the memory the program is loaded into is filled with A5h (FILLMEM.COM);
# the typed line comes from a file through DOS's input redirection, ended
# by CR. DOSBox is killed if the run does not end in time; the temporary
# folder is removed on every way out.
set -u
dos_build=$(cd "$1" && pwd) || exit 1
native_program=$(readlink -f "$2") || exit 1
work_area_checker=$(readlink -f "$3") || exit 1
script_dir=$(cd "$(dirname "$0")" && pwd) || exit 1
case_name=$4
run_limit_seconds=${ECC16_DOSBOX_LIMIT_SECONDS:-240}
keys=kkkk

. "$script_dir/dos_case.sh"
command -v dosbox > /dev/null || fail "dosbox is not installed (Debian's package dosbox)"

start_work_folder ecc16-dosbox
dos_case_setup
memory_holder=""
screen_taker=KEYSHOT
[ -n "$memory_held" ] && { memory_holder=HOLDMEM; screen_taker=""; }

drive_c=$work/c
mkdir "$drive_c" || exit 1
for file in ECC16.COM PUTKEYS.COM FILLMEM.COM SCREEN.COM DUMPWORK.COM HOLDMEM.COM KEYSHOT.COM \
    HUBBLE.PCX SPLASH.PCX; do
    [ "$file" = "$missing_picture" ] && continue
    cp "$dos_build/$file" "$drive_c/" || fail "$file is not built in $dos_build"
done
{ cat "$work/line.bin"; printf '\r'; } > "$drive_c/IN.TXT"
printf '%s\r\n' '@ECHO OFF' $memory_holder $screen_taker "PUTKEYS $keys" FILLMEM 'ECC16 < IN.TXT > OUT.TXT' \
    'IF ERRORLEVEL 2 GOTO OTHER' 'IF ERRORLEVEL 1 GOTO ONE' \
    'ECHO 0 > STATUS.TXT' 'GOTO SCREEN' ':ONE' 'ECHO 1 > STATUS.TXT' 'GOTO SCREEN' \
    ':OTHER' 'ECHO other > STATUS.TXT' ':SCREEN' 'DUMPWORK' 'SCREEN > SCREEN.TXT' 'EXIT' \
    > "$drive_c/RUN.BAT"
sed "s#@DRIVE_C@#$drive_c#" "$script_dir/dosbox.conf.in" > "$work/dosbox.conf"

run_emulator DOSBox "$run_limit_seconds" "$work/dosbox.log" \
    env HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole
[ -f "$drive_c/STATUS.TXT" ] || { cat "$work/dosbox.log" >&2; fail "the batch file did not record the return code"; }

status=$(tr -d ' \r\n' < "$drive_c/STATUS.TXT")
[ "$status" = "$expected_status" ] || fail "return code $status, expected $expected_status"
head -n 1 "$drive_c/SCREEN.TXT" | grep -q '^mode 03' ||
    fail "the screen is not back in text mode 03h: $(head -n 1 "$drive_c/SCREEN.TXT")"
expect_on_screen() {
    grep -aq "$1" "$drive_c/SCREEN.TXT" || { cat "$drive_c/SCREEN.TXT" >&2; fail "$2"; }
}
if [ -n "$missing_picture" ]; then
    expect_on_screen "Impossible de charger hubble.pcx: fichier introuvable" \
        "no message on the screen names the missing picture"
fi
if [ -n "$memory_held" ]; then
    expect_on_screen "Memoire insuffisante: ECC16 a besoin de 252 Ko" "no message on the screen says memory is short"
    [ -s "$drive_c/OUT.TXT" ] && fail "the program printed before it checked the memory"
    echo "ok ($case_name): the memory check stops the program with status $status"
    exit 0
fi

first_picture=$drive_c/HUBBLE.PCX
[ -n "$missing_picture" ] && first_picture=-
check_work_area "$dos_build" "$work_area_checker" "$drive_c/WORK.BIN" "$first_picture" "$drive_c/SPLASH.PCX" "$drive_c"
compare_with_native "$native_program" "$keys" "$drive_c/OUT.TXT" "$run_limit_seconds"
echo "ok ($case_name): $typed_length typed bytes, $(stat -c %s "$drive_c/OUT.TXT") transcript bytes identical, status $status"
