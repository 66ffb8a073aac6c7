#!/bin/sh
# How often the program wakes while it waits for a key with the picture
# shown and nothing happens: its context switches (voluntary and not, over
# all its threads, from /proc/PID/task/*/status) over SECONDS idle seconds
# at the first key wait of the picture demonstration, as wake-ups a second.
# Three ways: the window on an Xvfb with the keys from a terminal, the
# window with the keys from a pipe left open, and the picture drawn in the
# terminal (a tmux pane of 80x24, no window system).
# Usage: bench/key_wait_wakeups.sh [build folder, default build] [SECONDS, default 10]
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 2 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
seconds=${2:-10}
case $seconds in
    ""|*[!0-9]*|0*) ecc16_refuse "SECONDS must be a whole number from 1, not '$seconds'" ;;
esac
program="$build/ecc16"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d) || exit 1
runs=0
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
pipe_writer=
trap 'for run in $(seq 1 $runs); do tmux -L ecc16-wakeups-$$-$run kill-server 2>/dev/null; done
      [ -n "$pipe_writer" ] && kill $pipe_writer 2>/dev/null;
      kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
tries=0
until [ -s "$work/display" ] || [ $tries -ge 100 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(cat "$work/display")"

switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ { total += $2 } END { print total + 0 }'
}

# Waits until the program's title says the first key wait of the picture.
wait_for_picture() {
    tries=0
    until tmux -L "$socket" display-message -p '#{pane_title}' 2>/dev/null | grep -q '(2/4)'; do
        tries=$((tries + 1))
        [ $tries -ge 300 ] && { echo "the picture's key wait did not come" >&2; return 1; }
        sleep 0.1
    done
}

# Prints the wake-ups a second of process $2, idle, under the name $1.
measure() {
    sleep 1  # the last drawing of the picture
    before=$(switches "$2")
    sleep "$seconds"
    after=$(switches "$2")
    awk -v name="$1" -v n=$((after - before)) -v s="$seconds" \
        'BEGIN { printf "%-40s %6d context switches in %d s: %.1f a second\n", name, n, s, n / s }'
}

in_pane() {
    runs=$((runs + 1))
    socket="ecc16-wakeups-$$-$runs"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 "exec env $1 $program" || return 1
    tmux -L "$socket" send-keys Ab Enter k
    wait_for_picture || return 1
    measure "$2" "$(tmux -L "$socket" display-message -p '#{pane_pid}')"
    tmux -L "$socket" kill-server 2>/dev/null
}

echo "$program (source at $(git -C "$(dirname "$0")" rev-parse --short=7 HEAD 2>/dev/null)) on $(date -u +%F), load average $(cut -d' ' -f1 /proc/loadavg)"
in_pane "DISPLAY=$display" "window, keys from a terminal" || exit 1
in_pane "-u DISPLAY -u WAYLAND_DISPLAY" "terminal (tmux)" || exit 1
# The window with the keys from a pipe that stays open.
mkfifo "$work/keys"
(printf 'Ab\rk'; sleep $((seconds + 30))) >"$work/keys" &
pipe_writer=$!
DISPLAY=$display "$program" <"$work/keys" >/dev/null 2>&1 &
piped=$!
sleep 3  # the text demonstration and the picture's flow
measure "window, keys from a pipe" "$piped"
kill $piped
