#!/bin/bash
# Times one whole run (typed line "Ab", four keys) of the DOS program in
# DOSBox at the emulated speed of scripts/run-dos.sh (fixed 7000 cycles,
# about a 386DX at 33 MHz) and at the fastest (max), side by side with the
# native program's run of the same input through a pipe (paced in a
# window; headless, where nothing is shown, it is not paced); each
# headless, and in a window on a virtual X server (xvfb-run) when there is
# one. Prints wall time, CPU time (user + system, of the program and its
# children; the X server's own work is not counted) and CPU over wall.
#
#   bench/dos_run.sh DOS_BUILD_DIR NATIVE_PROGRAM   (a DOS build with its test
#   tools, such as build/build-dos of the test build)
set -u
dos_build=$(cd "$1" && pwd) || exit 1
native_program=$(readlink -f "$2") || exit 1
conf_template=$(cd "$(dirname "$0")/../tests/dos" && pwd)/dosbox.conf.in
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-bench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

report() {  # label, then the output of /usr/bin/time -f "%e %U %S"
    read -r wall user system < "$2"
    awk -v label="$1" -v wall="$wall" -v user="$user" -v sys="$system" 'BEGIN {
        cpu = user + sys
        printf "%-34s %6.2f s wall  %6.2f s CPU  %5.1f %% CPU\n", label, wall, cpu, 100 * cpu / wall }'
}

windowed() {  # runs the command in a window on a virtual X server
    env -u SDL_VIDEODRIVER xvfb-run -a "$@"
}
headless() { SDL_VIDEODRIVER=dummy DISPLAY= "$@"; }
displays="headless"
command -v xvfb-run > /dev/null && displays="headless windowed"

for display in $displays; do
for cycles in "fixed 7000" max; do
    drive_c=$work/c
    rm -rf "$drive_c" && mkdir "$drive_c" || exit 1
    cp "$dos_build"/{ECC16.COM,PUTKEYS.COM,HUBBLE.PCX,SPLASH.PCX} "$drive_c/" || exit 1
    printf 'Ab\r' > "$drive_c/IN.TXT"
    printf '%s\r\n' '@ECHO OFF' 'PUTKEYS kkkk' 'ECC16 < IN.TXT > OUT.TXT' 'EXIT' > "$drive_c/RUN.BAT"
    # The tests' configuration, with DOSBox's own choice of core and processor,
    # as scripts/run-dos.sh runs it.
    sed "s#@DRIVE_C@#$drive_c#; s#^cycles=max#cycles=$cycles#; s#^core=.*#core=auto#; s#^cputype=.*#cputype=auto#" \
        "$conf_template" > "$work/dosbox.conf"
    HOME=$work SDL_AUDIODRIVER=dummy $display /usr/bin/time -o "$work/time" -f "%e %U %S" \
        timeout -s KILL 600 dosbox -conf "$work/dosbox.conf" -noconsole > /dev/null 2>&1 < /dev/null
    report "DOSBox, cycles $cycles, $display" "$work/time"
done
printf 'Ab\rkkkk' | SDL_AUDIODRIVER=dummy $display /usr/bin/time -o "$work/time" -f "%e %U %S" \
    "$native_program" > /dev/null 2>&1
report "native, $display" "$work/time"
done
