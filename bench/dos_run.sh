#!/bin/bash
# Times one whole run (typed line "Ab", four keys) of the DOS program in
# DOSBox with the configuration of scripts/run-dos.sh (scripts/run-dos.conf,
# the cycles on the command line), at its emulated speed (fixed 7000
# cycles, about a 386DX at 33 MHz) and at the fastest (max): headless, as
# --headless runs it, and in a window on a virtual X server of 1920x1080
# (xvfb-run) with the surface output run-dos.conf uses and, beside it, with
# OpenGL (where OpenGL is Mesa's software rasteriser, as on Xvfb). Then the
# native program's run of the same input through a pipe (paced in a
# window; headless, where nothing is shown, it is not paced). Prints wall
# time, CPU time (user + system, of the program and its children; the X
# server's own work is not counted) and CPU over wall.
#
#   bench/dos_run.sh DOS_BUILD_DIR NATIVE_PROGRAM   (a DOS build with its test
#   tools, such as build/build-dos of the test build)
set -u
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 2 "$@"
dos_build=$(cd "$1" && pwd) || exit 1
native_program=$(readlink -f "$2") || exit 1
run_dos_conf=$(cd "$(dirname "$0")/../scripts" && pwd)/run-dos.conf
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-bench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

report() {  # label, then the output of /usr/bin/time -f "%e %U %S"
    read -r wall user system < "$2"
    awk -v label="$1" -v wall="$wall" -v user="$user" -v sys="$system" 'BEGIN {
        cpu = user + sys
        printf "%-46s %6.2f s wall  %6.2f s CPU  %5.1f %% CPU\n", label, wall, cpu, 100 * cpu / wall }'
}
windowed() {  # runs the command in a window on a virtual X server
    env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}
headless() { SDL_VIDEODRIVER=dummy DISPLAY= "$@"; }

sed 's/^output=.*/output=opengl/' "$run_dos_conf" > "$work/opengl.conf"
cases="headless:$run_dos_conf"
command -v xvfb-run > /dev/null && cases="$cases windowed:$run_dos_conf windowed:$work/opengl.conf"
for case in $cases; do
    display=${case%%:*} conf=${case#*:}
    output=$(sed -n 's/^output=//p' "$conf")
    for cycles in "fixed 7000" max; do
        drive_c=$work/c
        rm -rf "$drive_c" && mkdir "$drive_c" || exit 1
        cp "$dos_build"/{ECC16.COM,PUTKEYS.COM,HUBBLE.PCX,SPLASH.PCX} "$drive_c/" || exit 1
        printf 'Ab\r' > "$drive_c/IN.TXT"
        printf '%s\r\n' '@ECHO OFF' 'PUTKEYS kkkk' 'ECC16 < IN.TXT > OUT.TXT' 'EXIT' > "$drive_c/RUN.BAT"
        HOME=$work SDL_AUDIODRIVER=dummy $display /usr/bin/time -o "$work/time" -f "%e %U %S" \
            timeout -s KILL 600 dosbox -conf "$conf" -noconsole -c "cycles $cycles" \
            -c "mount c \"$drive_c\"" -c "c:" -c "RUN.BAT" > /dev/null 2>&1 < /dev/null
        label="DOSBox, cycles $cycles, $display"
        [ "$display" = windowed ] && label="$label ($output)"
        report "$label" "$work/time"
    done
done
for display in headless windowed; do
    [ "$display" = windowed ] && ! command -v xvfb-run > /dev/null && continue
    printf 'Ab\rkkkk' | SDL_AUDIODRIVER=dummy $display /usr/bin/time -o "$work/time" -f "%e %U %S" \
        "$native_program" > /dev/null 2>&1
    report "native, $display" "$work/time"
done
