#!/bin/sh
# Installs what is missing, builds the program and its two pictures, and
# runs it with the arguments given: scripts/run.sh --terminal, --help (a
# wrong option gets the program's answer to it, status 2). The build keeps
# a configured build folder's settings.
#
#     scripts/run.sh [OPTION]...
#
# JOBS sets the build's parallel jobs (default: the cores);
# ECC16_BUILD_DIR the build folder (default: build).
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_RUN_PACKAGES
say() { echo "run.sh: $*" >&2; }
build=${ECC16_BUILD_DIR:-build}
log=$(mktemp "${TMPDIR:-/tmp}/ecc16-run.XXXXXX") || exit 1
trap 'rm -f "$log"' EXIT
trap 'exit 1' INT TERM HUP
if [ -x "$build/ecc16" ]; then
    say "building $build/ecc16..."
else
    say "building the program in $build (about a minute the first time)..."
fi
{ [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF; } \
    > "$log" 2>&1 < /dev/null &&
    cmake --build "$build" -j"$jobs" --target ecc16 ecc16_pictures >> "$log" 2>&1 < /dev/null ||
    { tail -n 40 "$log" >&2; say "the build failed (its last lines are above)"; exit 1; }
rm -f "$log"
trap - EXIT INT TERM HUP
exec "$build/ecc16" "$@"
