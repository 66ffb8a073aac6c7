#!/bin/sh
# scripts/run-dos.sh as a user meets it: an unknown option is refused with
# the usage and status 2 before anything is built; --help gives the usage
# and status 0; a bad JOBS is refused; --headless runs the program in DOSBox
# without a window, says what it is doing on standard error, gives on
# standard output the transcript that the native program gives through a
# pipe and the program's status, and leaves the home folder as it was.
#
#   run_dos_test.sh SOURCE_DIR DOS_BUILD_DIR NATIVE_PROGRAM
set -u
script=$1/scripts/run-dos.sh
dos_build=$(cd "$2" && pwd) || exit 1
native_program=$(readlink -f "$3") || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-run-dos-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Refusals, with a build folder that must not come to exist.
refused_build=$scratch/never-built
for arguments in "--window" "--fast --frobnicate" "fast" "-x"; do
    ECC16_DOS_BUILD_DIR=$refused_build "$script" $arguments > "$scratch/out" 2> "$scratch/err" < /dev/null
    status=$?
    [ $status -eq 2 ] || fail "run-dos.sh $arguments: status $status, not 2"
    [ -s "$scratch/out" ] && fail "run-dos.sh $arguments wrote to standard output"
    grep -q "unknown option" "$scratch/err" && grep -q "^Usage: scripts/run-dos.sh" "$scratch/err" ||
        fail "run-dos.sh $arguments: no usage on standard error: $(cat "$scratch/err")"
done
ECC16_DOS_BUILD_DIR=$refused_build "$script" --help > "$scratch/out" 2> "$scratch/err" < /dev/null ||
    fail "run-dos.sh --help: status $?"
grep -q -- "--headless" "$scratch/out" || fail "run-dos.sh --help shows no usage"
for jobs in 0 abc -3 "2 3"; do
    JOBS=$jobs ECC16_DOS_BUILD_DIR=$refused_build "$script" --headless > "$scratch/out" 2> "$scratch/err" < /dev/null
    status=$?
    [ $status -eq 2 ] || fail "JOBS='$jobs': status $status, not 2"
    grep -q "JOBS" "$scratch/err" || fail "JOBS='$jobs': no message"
done
[ -e "$refused_build" ] && fail "a refused command line configured a build"

# The headless run, in a home folder of its own.
mkdir "$scratch/home" || exit 1
printf 'Ab\n' | HOME=$scratch/home JOBS=2 ECC16_DOS_BUILD_DIR=$dos_build \
    timeout -k 5 300 "$script" --headless --fast > "$scratch/dos.txt" 2> "$scratch/dos.err"
status=$?
[ $status -eq 0 ] || { cat "$scratch/dos.err" >&2; fail "run-dos.sh --headless: status $status"; }
for step in "configuring" "building ECC16.COM.* with 2 jobs" "running ECC16.COM in DOSBox without a window"; do
    grep -q "^run-dos.sh: $step" "$scratch/dos.err" || fail "run-dos.sh does not say \"$step\": $(cat "$scratch/dos.err")"
done
[ -z "$(ls -A "$scratch/home")" ] || fail "run-dos.sh left files in the home folder: $(find "$scratch/home")"
(cd "$scratch" && printf 'Ab\n' | DISPLAY= WAYLAND_DISPLAY= timeout 60 "$native_program") > "$scratch/native.txt" 2>/dev/null
cmp "$scratch/native.txt" "$scratch/dos.txt" ||
    fail "the headless transcript differs from the native program's through a pipe"
echo "ok: refusals, and a headless run of $(stat -c %s "$scratch/dos.txt") transcript bytes"
