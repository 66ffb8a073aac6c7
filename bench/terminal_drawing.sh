#!/bin/sh
# Runs the paced picture demonstration drawn in a terminal (a private tmux
# server, pane 160x50 unless given) and prints what the drawing cost: CPU
# time and bytes written for each presented frame, and the CPU time of the
# run over its wall time.
# Usage: bench/terminal_drawing.sh [build folder, default build] [columns rows]
# The line and the four keys are typed at once, so the run goes through its
# effects without stopping; tmux's own CPU time is not counted.
# In 24-bit colour unless COLORTERM says otherwise (COLORTERM=no: 256 colours).
# RUNNER, if set, is a command put before the program's, for instance
# RUNNER='valgrind --tool=callgrind' for its instruction counts.
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 3 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
columns=${2:-160}
rows=${3:-50}
program="$build/bench/terminal_drawing"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d) || exit 1
tmux="tmux -L ecc16-bench-$$"
trap '$tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT
LANG=C.UTF-8 $tmux -u new-session -d -x "$columns" -y "$rows" \
  "cd '$build' && env -u DISPLAY -u WAYLAND_DISPLAY COLORTERM=${COLORTERM:-truecolor} ${RUNNER:-} '$program' 2>'$work/report'; touch '$work/done'" || exit 1
tries=0
until $tmux capture-pane -p | grep -q 'Saisir' || [ $tries -ge 300 ]; do sleep 0.1; tries=$((tries + 1)); done
$tmux send-keys -l BONJOUR
$tmux send-keys Enter k a b c
tries=0
until [ -e "$work/done" ] || [ $tries -ge 1200 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -e "$work/done" ] || { echo "the run did not end" >&2; exit 1; }
echo "terminal ${columns}x${rows}"
cat "$work/report"
