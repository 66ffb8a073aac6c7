#!/bin/sh
# Runs the paced picture demonstration in its window on an Xvfb of
# 1920x1080 (the window opens at 960x720) and prints, for each effect, the
# wall time beside the modelled time, and the CPU time of the whole run.
# Usage: bench/window_pacing.sh [build folder, default build]
# The keys come from standard input at once, so the run goes through its
# effects without stopping; Xvfb's own CPU time is not counted. RUNNER, if
# set, is a command put before the program's, for instance
# RUNNER='valgrind --tool=callgrind' for its instruction counts, which the
# machine's load does not change.
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 1 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
program="$build/bench/window_pacing"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
tries=0
until [ -s "$work/display" ] || [ $tries -ge 100 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
printf 'BONJOUR\rkabc' >"$work/input"
cd "$build" && DISPLAY=":$(cat "$work/display")" timeout 300 ${RUNNER:-} "$program" <"$work/input" >/dev/null
