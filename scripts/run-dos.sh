#!/bin/sh
# Installs what is missing, builds the DOS program (build-dos/ECC16.COM, its
# two pictures and ecc16-dos.zip) and runs it in DOSBox, in a window at the
# 4:3 shape of a VGA monitor with sharp pixels, on an emulated processor
# about as fast as a 386DX at 33 MHz. DOSBox closes at the end of the run.
# Its settings come from scripts/run-dos.conf: nothing is written to the
# home folder.
#
#   scripts/run-dos.sh [--fast] [--headless]
#
# JOBS sets the build's parallel jobs (default: the cores);
# ECC16_DOS_BUILD_DIR the build folder (default: build-dos).
. "$(dirname "$0")/options.sh"
usage() {
    cat <<'USAGE'
Usage: scripts/run-dos.sh [--fast] [--headless]
Build ECC16.COM and run it in DOSBox.

  --fast      run the emulated processor as fast as this machine can
              (default: fixed 7000 cycles, about a 386DX at 33 MHz)
  --headless  no window: the typed line is the first line of standard input,
              the four keys are pressed for you, the transcript goes to
              standard output and the exit status is the program's
  -h, --help  show this help and exit

JOBS=N sets the build's parallel jobs (default: the number of cores).
USAGE
}
cycles="fixed 7000"
headless=false
options_ended=false
for argument in "$@"; do
    case $options_ended$argument in
        false--) options_ended=true ;;
        false--fast) cycles=max ;;
        false--headless) headless=true ;;
        false--help|false-h) usage && exit 0; exit 1 ;;
        false-?*) ecc16_refuse "unknown option '$argument'" ;;
        *) ecc16_refuse "unexpected argument '$argument'" ;;
    esac
done
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_DOS_PACKAGES
say() { echo "run-dos.sh: $*" >&2; }

build=${ECC16_DOS_BUILD_DIR:-build-dos}
log=$(mktemp "${TMPDIR:-/tmp}/ecc16-run-dos.XXXXXX") || exit 1
drive=""
# Each step runs in a session of its own (the build with its make, DOSBox
# under its time limit), so that an ending signal ends the whole step
# rather than leaving it to run on: TERM first, KILL for what remains.
step=""
run_step() {
    setsid "$@" &
    step=$!
    wait "$step"
    status=$?
    step=""
    return $status
}
stop_step() {
    [ -n "$step" ] || return 0
    kill -TERM "-$step" 2>/dev/null || return 0
    for tenth in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        kill -0 "-$step" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "-$step" 2>/dev/null
}
trap 'rm -rf "$log" ${drive:+"$drive"}' EXIT
trap 'stop_step; exit 129' HUP
trap 'stop_step; exit 130' INT
trap 'stop_step; exit 143' TERM
test_tools=""
# The headless run takes test tools (PUTKEYS.COM, SCREEN.COM).
$headless && test_tools=-DECC16_DOS_TEST_TOOLS=ON
say "configuring $build (cmake)"
run_step cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/dos-386.cmake" $test_tools > "$log" 2>&1 < /dev/null ||
    { cat "$log" >&2; say "configuring failed"; exit 1; }
[ -f "$build/ECC16.COM" ] ||
    say "the first build also renders the two pictures with a native build of the tools: a minute or two"
say "building ECC16.COM, HUBBLE.PCX, SPLASH.PCX and ecc16-dos.zip in $build with $jobs jobs"
run_step cmake --build "$build" -j"$jobs" > "$log" 2>&1 < /dev/null ||
    { tail -n 40 "$log" >&2; say "the build failed (its last lines are above)"; exit 1; }
build=$(cd "$build" && pwd) || exit 1

if ! $headless; then
    say "starting DOSBox ($cycles cycles) on $build"
    rm -f "$log"
    SDL_AUDIODRIVER=dummy exec dosbox -conf scripts/run-dos.conf -noconsole -c "cycles $cycles" \
        -c "mount c \"$build\"" -c "c:" -c "ECC16.COM" -c "exit"
fi

# Headless: a drive of its own with the program, its pictures, the test
# tools that press the keys and read the screen back, the typed line ended
# by CR, and a batch file that keeps the program's ERRORLEVEL and its last
# screen, where a failing program leaves its message.
drive=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-run-dos.XXXXXX") || exit 1
for file in ECC16.COM HUBBLE.PCX SPLASH.PCX PUTKEYS.COM SCREEN.COM; do
    cp "$build/$file" "$drive/" || exit 1
done
# DOS keeps 197 characters of a line (its buffer of 198 bytes ends with the
# CR); a longer line read from a file would leave DOSBox waiting for ever.
{ head -n 1 | tr -d '\r\n' | head -c 197; printf '\r'; } > "$drive/IN.TXT"
printf '%s\r\n' '@ECHO OFF' 'PUTKEYS kkkk' 'ECC16 < IN.TXT > OUT.TXT' \
    'IF ERRORLEVEL 1 GOTO ONE' 'ECHO 0 > STATUS.TXT' 'GOTO END' ':ONE' 'ECHO 1 > STATUS.TXT' \
    ':END' 'SCREEN > SCREEN.TXT' 'EXIT' > "$drive/RUN.BAT"
# A run takes about 30 s at 7000 cycles: DOSBox is stopped after 5 minutes.
limit_s=300
say "running ECC16.COM in DOSBox without a window ($cycles cycles)"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy run_step timeout -k 5 "$limit_s" dosbox -conf scripts/run-dos.conf \
    -noconsole -c "cycles $cycles" -c "mount c \"$drive\"" -c "c:" -c "RUN.BAT" > "$log" 2>&1 < /dev/null
dosbox_status=$?
[ $dosbox_status -eq 124 ] || [ $dosbox_status -eq 137 ] &&
    { say "DOSBox had not ended after $limit_s s: stopped"; exit 1; }
[ -f "$drive/STATUS.TXT" ] || { cat "$log" >&2; say "DOSBox ended before the program did"; exit 1; }
cat "$drive/OUT.TXT" || exit 1
status=$(tr -d ' \r\n' < "$drive/STATUS.TXT")
# The messages of a failed run, as the screen shows them, on standard error.
[ "$status" = 0 ] || sed 1d "$drive/SCREEN.TXT" | tr -d '\r' | sed 's/ *$//' | grep -v '^$' >&2
exit "$status"
