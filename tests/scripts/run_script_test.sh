#!/bin/sh
# scripts/run.sh as a user meets it: it says that it builds, then runs the
# program with the arguments given and its standard input. A wrong option
# gets the program's answer and status 2, in a build folder not there yet
# (the first build) as in one built; --help and a piped run give what the
# program gives.
#
#   run_script_test.sh SOURCE_DIR NATIVE_BUILD_DIR
set -u
script=$1/scripts/run.sh
native=$(cd "$2" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-run-script-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
build=$scratch/build
run() {  # arguments of run.sh; standard input is the test's
    ECC16_BUILD_DIR=$build JOBS=2 DISPLAY= WAYLAND_DISPLAY= "$script" "$@" > "$scratch/out" 2> "$scratch/err"
}

# A wrong option, before the first build and after it.
for state in "first build:building the program in $build (about a minute the first time)..." \
             "built:building $build/ecc16..."; do
    run --frobnicate < /dev/null
    status=$?
    [ $status -eq 2 ] || fail "${state%%:*}: run.sh --frobnicate: status $status, not 2: $(cat "$scratch/err")"
    [ -s "$scratch/out" ] && fail "${state%%:*}: run.sh --frobnicate wrote to standard output"
    [ "$(head -n 1 "$scratch/err")" = "run.sh: ${state#*:}" ] ||
        fail "${state%%:*}: run.sh does not say it builds: $(head -n 1 "$scratch/err")"
    sed 1d "$scratch/err" > "$scratch/usage"
    DISPLAY= WAYLAND_DISPLAY= "$native/ecc16" --frobnicate 2> "$scratch/expected" < /dev/null
    cmp -s "$scratch/usage" "$scratch/expected" ||
        fail "${state%%:*}: not the program's answer to a wrong option: $(cat "$scratch/err")"
done

# --help, and a piped run with an option, as the program gives them.
run --help < /dev/null || fail "run.sh --help: status $?"
"$native/ecc16" --help > "$scratch/expected" || exit 1
cmp -s "$scratch/out" "$scratch/expected" || fail "run.sh --help is not the program's help"
printf 'Ab\n' | run --no-display || fail "run.sh --no-display: status $?: $(cat "$scratch/err")"
(cd "$native" && printf 'Ab\n' | DISPLAY= WAYLAND_DISPLAY= ./ecc16 --no-display) > "$scratch/expected" 2>/dev/null
cmp -s "$scratch/out" "$scratch/expected" || fail "printf 'Ab\\n' | run.sh --no-display is not the program's run"
echo "ok: run.sh passes its arguments and its input to the program, before and after the first build"
