#!/bin/sh
# JOBS in scripts/run.sh and scripts/test.sh: every build and test run of
# the script takes -j from it, or from the cores when it is unset (the fuzz
# build of test.sh, which runs beside the others, half of it), and a
# JOBS that is not a whole number from 1 to 1024 (make's job server hangs
# past some 65,000) is refused with status 2 before
# anything runs; test.sh's status is 1 when any of its parts fails, and
# an ending signal ends the parts running side by side. The
# scripts run from a copy of scripts/ with cmake, ctest and dpkg-query
# stood in by stubs that record their command lines.
#
#   jobs_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-jobs-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The build folders the scripts go into, with the pictures test.sh copies.
for folder in scripts build build-sanitize build-debug build-fuzz; do
    mkdir -p "$scratch/repo/$folder" || exit 1
done
mkdir "$scratch/stubs" || exit 1
cp "$source_dir"/scripts/packages.sh "$source_dir"/scripts/options.sh "$source_dir"/scripts/run.sh "$source_dir"/scripts/test.sh \
    "$scratch/repo/scripts/" || exit 1
# A part named by FAIL_PART fails; with STALL set, every test run stalls.
for stub in cmake ctest; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls.txt"\ncase "$* " in *"--preset ${FAIL_PART:-none} "*) exit 1 ;; esac\n' \
        "$stub" "$scratch" > "$scratch/stubs/$stub"
done
printf '[ -z "${STALL:-}" ] || exec sh -c "sleep 300; :" "%s/stalled"\n' "$scratch" >> "$scratch/stubs/ctest"
printf '#!/bin/sh\necho "install ok installed"\n' > "$scratch/stubs/dpkg-query"
# The web tests that test.sh runs are a script of their own, stood in too.
printf '#!/bin/sh\necho "test-web.sh $*" >> "%s/calls.txt"\n[ "${FAIL_PART:-}" != web ]\n' "$scratch" \
    > "$scratch/repo/scripts/test-web.sh"
printf '#!/bin/sh\necho "program" >> "%s/calls.txt"\n' "$scratch" > "$scratch/repo/build/ecc16"
chmod +x "$scratch"/stubs/* "$scratch/repo/build/ecc16"
cores=$(nproc)

# script, JOBS (unset when "-"), the -j every call must have
for case in "run.sh - $cores" "run.sh 3 3" "test.sh - $cores" "test.sh 1 1" "test.sh 12 12"; do
    set -- $case
    rm -f "$scratch/calls.txt"
    if [ "$2" = - ]; then
        env -u JOBS PATH="$scratch/stubs:$PATH" sh "$scratch/repo/scripts/$1" > /dev/null 2>&1 < /dev/null
    else
        JOBS=$2 PATH="$scratch/stubs:$PATH" sh "$scratch/repo/scripts/$1" > /dev/null 2>&1 < /dev/null
    fi
    status=$?
    [ $status -eq 0 ] || fail "$case: status $status"
    grep -q -- ' -j' "$scratch/calls.txt" || fail "$case: no call takes -j"
    share=$(($3 / 2))
    [ $share -ge 1 ] || share=1
    [ "$1" = run.sh ] || grep -q -- "--build --preset fuzz" "$scratch/calls.txt" || fail "$case: no fuzz build"
    grep -- ' -j' "$scratch/calls.txt" | while read -r call; do
        case $call in *"--build --preset fuzz "*) expected=$share ;; *) expected=$3 ;; esac
        echo "$call" | grep -q -- " -j$expected\\b" || fail "$case: not -j$expected: $call"
    done || exit 1
done
for script in run.sh test.sh; do
    for jobs in 0 abc 007 "4 4" -1 1025 70000 99999999999999999999 1e3; do
        rm -f "$scratch/calls.txt"
        JOBS=$jobs PATH="$scratch/stubs:$PATH" sh "$scratch/repo/scripts/$script" > /dev/null 2> "$scratch/err" < /dev/null
        status=$?
        [ $status -eq 2 ] || fail "$script with JOBS='$jobs': status $status, not 2"
        grep -q JOBS "$scratch/err" || fail "$script with JOBS='$jobs': no message"
        [ -e "$scratch/calls.txt" ] && fail "$script with JOBS='$jobs' ran: $(cat "$scratch/calls.txt")"
    done
done

# test.sh's status is every part's: a failed part, in the background or
# not, gives status 1 and its FAILED line, the others still run; a failed
# normal part stops those that need it.
for part in fuzz normal web sanitize debug; do
    rm -f "$scratch/calls.txt"
    FAIL_PART=$part JOBS=2 PATH="$scratch/stubs:$PATH" sh "$scratch/repo/scripts/test.sh" > "$scratch/out" 2>&1 < /dev/null
    status=$?
    [ $status -eq 1 ] || fail "test.sh with $part failing: status $status, not 1"
    grep -q "^test.sh: $part: FAILED" "$scratch/out" || fail "test.sh with $part failing: no FAILED line: $(cat "$scratch/out")"
    for other in fuzz sanitize debug; do
        [ $other = $part ] && continue
        # A failed normal part stops the fuzz part wherever it is.
        [ $part = normal ] && [ $other = fuzz ] && continue
        ran=0
        grep -q -- "ctest --preset $other " "$scratch/calls.txt" && ran=1
        expected=1
        [ $part = normal ] && expected=0
        [ $ran -eq $expected ] || fail "test.sh with $part failing: the $other tests ran: $ran, not $expected"
    done
done

# An ending signal sent to test.sh while its parts run ends them too. (A
# shell starts it in the background with SIGINT ignored, which Perl undoes.)
for signal in TERM INT HUP; do
    STALL=1 JOBS=2 PATH="$scratch/stubs:$PATH" perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' \
        sh "$scratch/repo/scripts/test.sh" > /dev/null 2>&1 < /dev/null &
    pid=$!
    for tenth in $(seq 100); do [ "$(pgrep -c -f "$scratch/stalled")" -ge 2 ] && break; sleep 0.1; done
    [ "$(pgrep -c -f "$scratch/stalled")" -ge 2 ] || fail "$signal: the two parts never ran side by side"
    kill -$signal $pid
    for tenth in $(seq 50); do pgrep -f "$scratch/stalled" > /dev/null || break; sleep 0.1; done
    pgrep -f "$scratch/stalled" > /dev/null && { pkill -KILL -f "$scratch/stalled"; fail "$signal: a part runs on"; }
    wait $pid
    [ $? -ne 0 ] || fail "$signal: status 0"
done
echo "ok: JOBS in run.sh and test.sh, test.sh's status and its signals"
