#!/bin/sh
# scripts/run-dos.sh as a user meets it: a wrong argument is refused with a
# line naming it and one pointing at --help, status 2, before anything is
# built; --help and -h give the usage and status 0; a bad JOBS is refused; --headless runs the program in DOSBox
# without a window, says what it is doing on standard error, gives on
# standard output the transcript that the native program gives through a
# pipe and the program's status (for a short line and one longer than DOS
# keeps), and leaves the home folder as it was; an ending signal (TERM,
# HUP, INT, and Ctrl-C in a tmux pane) sent to the script while DOSBox runs
# ends it with 128 + the signal's number, and nothing it started runs on.
#
#   run_dos_test.sh SOURCE_DIR DOS_BUILD_DIR NATIVE_PROGRAM
set -u
script=$1/scripts/run-dos.sh
dos_build=$(cd "$2" && pwd) || exit 1
native_program=$(readlink -f "$3") || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-run-dos-test.XXXXXX") || exit 1
# What a failed signal case leaves running is named by its folder.
trap 'pkill -KILL -f "$scratch/signal-" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Refusals, with a build folder that must not come to exist.
refused_build=$scratch/never-built
# arguments, then the line that names the mistake
for case in "--window:unknown option '--window'" "--fast --frobnicate:unknown option '--frobnicate'" \
            "fast:unexpected argument 'fast'" "-x:unknown option '-x'" "-- --fast:unexpected argument '--fast'"; do
    arguments=${case%%:*}
    ECC16_DOS_BUILD_DIR=$refused_build "$script" $arguments > "$scratch/out" 2> "$scratch/err" < /dev/null
    status=$?
    [ $status -eq 2 ] || fail "run-dos.sh $arguments: status $status, not 2"
    [ -s "$scratch/out" ] && fail "run-dos.sh $arguments wrote to standard output"
    printf "run-dos.sh: %s\nTry 'scripts/run-dos.sh --help' for more information.\n" "${case#*:}" |
        cmp -s - "$scratch/err" || fail "run-dos.sh $arguments: not the two lines of a mistake: $(cat "$scratch/err")"
done
for help in --help -h; do
    ECC16_DOS_BUILD_DIR=$refused_build "$script" $help > "$scratch/out" 2> "$scratch/err" < /dev/null ||
        fail "run-dos.sh $help: status $?"
    grep -q -- "--headless" "$scratch/out" || fail "run-dos.sh $help shows no usage"
done
for jobs in 0 abc -3 "2 3"; do
    JOBS=$jobs ECC16_DOS_BUILD_DIR=$refused_build "$script" --headless > "$scratch/out" 2> "$scratch/err" < /dev/null
    status=$?
    [ $status -eq 2 ] || fail "JOBS='$jobs': status $status, not 2"
    grep -q "JOBS" "$scratch/err" || fail "JOBS='$jobs': no message"
done
[ -e "$refused_build" ] && fail "a refused command line configured a build"

# Headless runs, in a home folder of its own: a short line, and one of 250
# characters, of which DOS keeps 197 as the native program does.
mkdir "$scratch/home" || exit 1
long_line=$(printf '%050d' 0 | sed 's/0/Long!/g')
for line in "Ab" "$long_line"; do
    printf '%s\n' "$line" | HOME=$scratch/home JOBS=2 ECC16_DOS_BUILD_DIR=$dos_build \
        timeout -k 5 300 "$script" --headless --fast > "$scratch/dos.txt" 2> "$scratch/dos.err"
    status=$?
    [ $status -eq 0 ] || { cat "$scratch/dos.err" >&2; fail "run-dos.sh --headless, a line of ${#line}: status $status"; }
    for step in "configuring" "building ECC16.COM.* with 2 jobs" "running ECC16.COM in DOSBox without a window"; do
        grep -q "^run-dos.sh: $step" "$scratch/dos.err" || fail "run-dos.sh does not say \"$step\": $(cat "$scratch/dos.err")"
    done
    [ -z "$(ls -A "$scratch/home")" ] || fail "run-dos.sh left files in the home folder: $(find "$scratch/home")"
    (cd "$scratch" && printf '%s\n' "$line" | DISPLAY= WAYLAND_DISPLAY= timeout 60 "$native_program") \
        > "$scratch/native.txt" 2>/dev/null
    cmp "$scratch/native.txt" "$scratch/dos.txt" ||
        fail "a line of ${#line}: the headless transcript differs from the native program's through a pipe"
done

# An ending signal while DOSBox runs (at 7000 cycles, a run of 30 s). Each
# run has a temporary folder of its own, which DOSBox's command line names:
# nothing may be left running with it, nor in it. A shell starts the
# script in the background with SIGINT ignored, which Perl undoes.
started() {  # waits until DOSBox runs with the folder $1 on its command line
    for tenth in $(seq 600); do
        pgrep -f "dosbox.*$1" > /dev/null && return 0
        sleep 0.1
    done
    return 1
}
ended() {  # waits until nothing runs with the folder $1 on its command line
    for tenth in $(seq 100); do
        pgrep -f "$1" > /dev/null || return 0
        sleep 0.1
    done
    return 1
}
for case in "TERM 143" "HUP 129" "INT 130" "Ctrl-C 130"; do
    set -- $case
    tmp=$scratch/signal-$1
    mkdir "$tmp" || exit 1
    if [ "$1" = Ctrl-C ]; then
        tmux -S "$scratch/tmux" new-session -d -x 80 -y 24 "TMPDIR='$tmp' HOME='$scratch/home' JOBS=2 \
            ECC16_DOS_BUILD_DIR='$dos_build' '$script' --headless < /dev/null > '$tmp.out' 2> '$tmp.err';
            echo \$? > '$tmp.status'" || fail "tmux does not start"
        started "$tmp" || fail "$1: DOSBox never started: $(cat "$tmp.err")"
        tmux -S "$scratch/tmux" send-keys C-c
        for tenth in $(seq 100); do [ -s "$tmp.status" ] && break; sleep 0.1; done
        tmux -S "$scratch/tmux" kill-server 2>/dev/null
        status=$(cat "$tmp.status" 2>/dev/null)
    else
        printf 'Ab\n' | TMPDIR=$tmp HOME=$scratch/home JOBS=2 ECC16_DOS_BUILD_DIR=$dos_build \
            perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' "$script" --headless > "$tmp.out" 2> "$tmp.err" &
        pid=$!
        started "$tmp" || { kill -KILL $pid; fail "$1: DOSBox never started: $(cat "$tmp.err")"; }
        kill -$1 $pid
        for tenth in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
        kill -0 $pid 2>/dev/null && { kill -KILL $pid; fail "$1: the script runs on"; }
        wait $pid
        status=$?
    fi
    ended "$tmp" || fail "$1: left running: $(pgrep -af "$tmp")"
    [ "$status" = "$2" ] || fail "$1: status $status, not $2"
    [ -z "$(ls -A "$tmp")" ] || fail "$1: left files: $(ls -A "$tmp")"
    [ -s "$tmp.out" ] && fail "$1: a transcript on standard output after the signal"
done
[ -z "$(ls -A "$scratch/home")" ] || fail "run-dos.sh left files in the home folder: $(find "$scratch/home")"
echo "ok: refusals, headless runs of a short and a long line, four ways to stop it"
