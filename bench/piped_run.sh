#!/bin/sh
# Whole runs of the program through a pipe (the line "Ab", then four keys:
# the text demonstration, then the picture demonstration unshown and
# unpaced), measured by /usr/bin/time: wall time, CPU time and peak
# resident size of each of RUNS runs.
#
#   bench/piped_run.sh [BUILD] [RUNS]     (default build, 5)
set -u
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 2 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
runs=${2:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-piped-run.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
printf 'Ab\nkkkk' > "$work/input"
run=1
while [ "$run" -le "$runs" ]; do
    (cd "$build" && /usr/bin/time -o "$work/time" -f '%e %U %S %M %x' ./ecc16 < "$work/input" > /dev/null) || exit 1
    read -r wall user system peak_kb status < "$work/time"
    awk -v run="$run" -v wall="$wall" -v user="$user" -v sys="$system" -v peak="$peak_kb" -v status="$status" 'BEGIN {
        printf "run %d: %.2f s wall, %.2f s CPU, peak resident %.1f MB, status %d\n", run, wall, user + sys, peak / 1024, status }'
    run=$((run + 1))
done
