#!/bin/sh
# How the lab's measurement scales: frames a second for 1, 2, 4 and 8
# workers, as threads of one ecc16-lab, as ranks of ecc16-lab-mpi under
# mpirun on this machine (one thread a rank, each bound to a core), and
# as two ranks sharing the workers as threads (as one rank a machine of a
# cluster would, each with its cores' threads), over
# AWGN at 4 dB with all five decoders on each frame (a block takes about
# 10 ms on one thread) and over the BSC at p = 10⁻³ (a block takes about
# 6 µs: threads take blocks in runs, ranks a few at a time). Each run is
# timed whole by /usr/bin/time, the start of mpirun and of the ranks
# included, and runs its point to a fixed number of frames.
#
#   bench/lab_scaling.sh [BUILD]     (default build)
set -u
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 1 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
[ -x "$build/ecc16-lab-mpi" ] || { echo "lab_scaling.sh: no $build/ecc16-lab-mpi (built where MPI is found)" >&2; exit 1; }
# Open MPI refuses root unless told twice.
[ "$(id -u)" = 0 ] && export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-lab-scaling.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Frames a second of one run: its frames over its wall time.
rate() {
    frames=$1
    shift
    /usr/bin/time -o "$work/time" -f '%e' "$@" --quiet --max-fe 1000000000000 --max-seconds 100000 \
        --max-frames "$frames" > /dev/null 2> "$work/errors" || { cat "$work/errors" >&2; exit 1; }
    awk -v frames="$frames" '{ printf "%.3g", frames / $1 }' "$work/time"
}

echo "| workload | workers | threads of ecc16-lab, frames/s | ranks of one thread, frames/s | 2 ranks of threads, frames/s |"
echo "|---|---|---|---|---|"
for workload in "awgn 4:--awgn 4:33554432" "bsc 1e-3:--bsc 1e-3:34359738368"; do
    name=${workload%%:*}
    rest=${workload#*:}
    point=${rest%%:*}
    frames=${rest#*:}
    for workers in 1 2 4 8; do
        # shellcheck disable=SC2086
        threads=$(rate "$frames" "$build/ecc16-lab" $point --threads "$workers") || exit 1
        # shellcheck disable=SC2086
        ranks=$(rate "$frames" mpirun --bind-to core --mca btl self,vader -np "$workers" \
            "$build/ecc16-lab-mpi" $point --threads 1) || exit 1
        two_ranks=-
        if [ "$workers" -ge 2 ]; then
            # shellcheck disable=SC2086
            two_ranks=$(rate "$frames" mpirun --bind-to none --mca btl self,vader -np 2 \
                "$build/ecc16-lab-mpi" $point --threads $((workers / 2))) || exit 1
        fi
        echo "| $name | $workers | $threads | $ranks | $two_ranks |"
    done
done
