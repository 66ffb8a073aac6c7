#!/bin/sh
# Installs what is missing, builds everything and runs every test: the four
# builds of CMakePresets.json (normal, sanitize, debug, fuzz) and the web
# page. JOBS sets the parallel jobs (default: the cores).
#
#     scripts/test.sh
#
# The fuzz part (its build, then its runs of a fixed number of executions,
# the longest part) starts first, in the background, beside the others,
# which follow one another: normal, web, sanitize, debug. The fuzz build
# takes half of JOBS (at least one), every other build and test run JOBS,
# so the cores stay busy while a part waits (on DOSBox's paced runs, tmux,
# a window); with JOBS=1 the fuzz part comes last. Each part's output goes
# to a log of its own, printed whole when the part ends; the status is 1
# if any part failed, and a failed normal part stops the others.
. "$(dirname "$0")/options.sh"
ecc16_options 0 "$@"
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_TEST_PACKAGES
fuzz_build_jobs=$((jobs / 2))
[ $fuzz_build_jobs -ge 1 ] || fuzz_build_jobs=1
logs=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-test.XXXXXX") || exit 1
# What test.sh prints, a line or a part's whole log, holds this lock.
say() { { flock 9; echo "test.sh: $*"; } 9>> "$logs/print.lock"; }
# Each part runs in a session of its own, so that a signal ends it whole.
stop_parts() {
    for pid_file in "$logs"/*.pid; do
        [ -f "$pid_file" ] && kill -TERM "-$(cat "$pid_file")" 2>/dev/null
    done
}
fuzz_part=""
trap 'stop_parts; [ -n "$fuzz_part" ] && kill $fuzz_part 2>/dev/null; rm -rf "$logs"' EXIT
trap 'exit 1' INT TERM HUP

# part NAME COMMAND: runs the shell command with its output in NAME's log,
# then prints the log whole (one part at a time) and records the status.
part() {
    setsid sh -c "$2" > "$logs/$1.log" 2>&1 < /dev/null &
    echo $! > "$logs/$1.pid"
    wait $!
    part_status=$?
    rm -f "$logs/$1.pid"
    {
        flock 9
        echo "======== $1 ========"
        cat "$logs/$1.log"
        if [ $part_status -eq 0 ]; then echo "test.sh: $1: passed"; else echo "test.sh: $1: FAILED (status $part_status)"; fi
    } 9>> "$logs/print.lock"
    echo $part_status > "$logs/$1.status"
}
# The command that configures, builds and tests one preset.
preset() {  # PRESET BUILD_JOBS
    echo "cmake --preset $1 && cmake --build --preset $1 -j$2 && ctest --preset $1 -j$jobs"
}

# With one job the fuzz part comes last, alone.
if [ $jobs -gt 1 ]; then
    say "fuzz: building build-fuzz and running the fuzz targets, in the background..."
    part fuzz "$(preset fuzz $fuzz_build_jobs)" &
    fuzz_part=$!
fi
say "normal: building and testing build/ (the first build takes a few minutes)..."
part normal "$(preset normal $jobs)"
if [ "$(cat "$logs/normal.status")" != 0 ]; then
    # Without the normal build's programs and pictures nothing else stands.
    say "the normal build or its tests failed: the other parts are stopped"
    exit 1
fi
say "web: building and testing the page in build/web..."
# Its program under node, the page in Chromium, run-web.sh.
part web "sh scripts/test-web.sh build"
say "sanitize: building and testing build-sanitize..."
# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Leaks are left to the normal build's memcheck run: the display libraries
# that SDL loads and unloads keep memory LeakSanitizer cannot attribute.
part sanitize "$(preset sanitize $jobs)"
say "debug: building and testing build-debug..."
# The program-level tests again on a Debug build (-O0, where the linker
# keeps one copy of each inline function), linked with link-time
# optimisation so that two different definitions of one name fail the
# link (-Werror=odr).
part debug "$(preset debug $jobs)"
if [ $jobs -gt 1 ]; then
    wait $fuzz_part
    fuzz_part=""
else
    say "fuzz: building build-fuzz and running the fuzz targets..."
    part fuzz "$(preset fuzz $fuzz_build_jobs)"
fi
status=0
for name in fuzz normal web sanitize debug; do
    [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ] || status=1
done
if [ $status -eq 0 ]; then say "every part passed"; else say "a part failed: its log is above"; fi
exit $status
