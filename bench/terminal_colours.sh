#!/bin/sh
# How near the 256 colours come to the 24-bit picture in a terminal: runs
# the program twice in a tmux pane (160x50 unless given), in 24-bit colour
# (COLORTERM=truecolor) and in the 256 colours (COLORTERM unset), captures
# the pane at the first key wait of the picture demonstration (the original
# hubble.pcx) and prints the mean OKLab difference of blocks of pixels and
# the chroma kept (terminal_colour_error). A figure, not a test.
# Usage: bench/terminal_colours.sh [build folder, default build] [columns rows]
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 3 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
columns=${2:-160}
rows=${3:-50}
measure="$build/bench/terminal_colour_error"
[ -x "$measure" ] && [ -x "$build/ecc16" ] || { echo "build $build/ecc16 and $measure first" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'for run in 1 2; do tmux -L ecc16-colours-$$-$run kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
capture() {  # run, environment for the program, file
  tmux="tmux -L ecc16-colours-$$-$1 -f /dev/null"
  shift
  LANG=C.UTF-8 $tmux -u new-session -d -x "$columns" -y "$rows" \
    "cd '$build' && env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM $1 ./ecc16; sleep 60" || exit 1
  tries=0
  until $tmux capture-pane -p | grep -q 'Saisir' || [ $tries -ge 300 ]; do sleep 0.1; tries=$((tries + 1)); done
  $tmux send-keys Ab Enter k
  # The title says the first picture waits for its key.
  tries=0
  until $tmux display -p '#{pane_title}' | grep -q '(2/4)' || [ $tries -ge 300 ]; do sleep 0.1; tries=$((tries + 1)); done
  [ $tries -lt 300 ] || { echo "the picture did not show" >&2; exit 1; }
  sleep 0.5
  $tmux capture-pane -e -p -N > "$2"
  $tmux kill-server
}
capture 1 COLORTERM=truecolor "$work/true-colour"
capture 2 "" "$work/palette"
echo "hubble.pcx in a terminal of ${columns}x${rows}"
"$measure" "$work/true-colour" "$work/palette" "$columns" "$rows"
