# The cases the DOS program is run for, and the checks every DOS runner
# (DOSBox, Bochs with the DOS stand-in) makes on a run: sourced by
# run_in_dosbox.sh and run_in_bochs.sh, which set case_name and work first.
#
#   start_work_folder NAME   a temporary folder in $work, removed on every
#                            way out
#   run_emulator ...         one run of the emulator, killed if it overruns
#   dos_case_setup           sets missing_picture, memory_held and
#                            expected_status, and writes $work/line.bin
#   check_work_area ...      the screens at the key waits and the memory left
#   compare_with_native ...  the transcript against the native program's

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }

start_work_folder() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
    emulator_pid=""
    trap 'remove_work_folder' EXIT
    trap 'exit 1' INT TERM HUP
}
remove_work_folder() {
    [ -n "$emulator_pid" ] && kill -KILL -- "-$emulator_pid" 2>/dev/null
    rm -rf "$work"
}

# run_emulator NAME SECONDS LOG COMMAND...: runs COMMAND, its output into
# LOG, in a session and process group of its own that is killed outright
# after SECONDS or on any way out (DOSBox leaves SIGTERM unanswered while a
# program runs); fails if it overran.
run_emulator() {
    emulator_name=$1 emulator_seconds=$2 emulator_log=$3
    shift 3
    setsid timeout -s KILL "$emulator_seconds" "$@" > "$emulator_log" 2>&1 < /dev/null &
    emulator_pid=$!
    wait "$emulator_pid"
    emulator_status=$?
    emulator_pid=""
    [ "$emulator_status" -eq 137 ] && fail "$emulator_name did not end within $emulator_seconds s"
    return 0
}

# The typed line of each case, as bytes.
write_typed_line() {
    case $case_name in
        ab) printf 'Ab' ;;
        empty) ;;
        dollar) printf 'a$b' ;;
        backspace) printf 'AB\b\bC' ;;
        longest)
            pattern=0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ
            for k in $(seq 0 196); do printf '%s' "${pattern:$((k % ${#pattern})):1}"; done ;;
        high_bytes) for value in $(seq 128 255); do printf "\\$(printf %03o "$value")"; done ;;
        missing_hubble|low_memory) printf 'Ab' ;;
        *) fail "unknown case" ;;
    esac
}

dos_case_setup() {
    missing_picture=""
    memory_held=""
    expected_status=0
    case $case_name in
        missing_hubble) missing_picture=HUBBLE.PCX; expected_status=1 ;;
        low_memory) memory_held=yes; expected_status=1 ;;
    esac
    write_typed_line > "$work/line.bin" || exit 1
    typed_length=$(stat -c %s "$work/line.bin")
}

# check_work_area DOS_BUILD_DIR CHECKER WORK.BIN FIRST.PCX|- SECOND.PCX SHOTS_DIR
check_work_area() {
    symbol_offset() { nm "$1/ECC16.elf" | awk -v name="$2" '$3 == name { print $1 }'; }
    "$2" "$3" "$4" "$5" \
        "$(symbol_offset "$1" PALPCX)" "$(symbol_offset "$1" PALWORK)" "$(symbol_offset "$1" PALDEST)" \
        "$6/SHOT1.BIN" "$6/SHOT2.BIN" "$6/SHOT3.BIN" ||
        fail "the screens or the memory are not what the picture demonstration shows and leaves"
}

# compare_with_native NATIVE_PROGRAM KEYS TRANSCRIPT LIMIT_SECONDS: the native
# program through a pipe, with the same line and the keys, in an empty
# folder (it finds the pictures beside itself).
compare_with_native() {
    native_dir=$work/native
    mkdir "$native_dir" || exit 1
    (
        cd "$native_dir" || exit 1
        { cat "$work/line.bin"; printf '\r%s' "$2"; } |
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= timeout -k 5 "$4" \
            "$1" > "$work/native.txt" 2> "$work/native.err"
    )
    native_status=$?
    [ "$native_status" -eq 0 ] || [ -n "$missing_picture" ] ||
        fail "the native program ended with status $native_status: $(cat "$work/native.err")"
    if ! cmp -s "$work/native.txt" "$3"; then
        echo "first differing bytes (offset, native, DOS, octal):" >&2
        cmp -l "$work/native.txt" "$3" 2>&1 | head -n 10 >&2
        fail "the DOS transcript differs from the native one ($(stat -c %s "$work/native.txt") and $(stat -c %s "$3") bytes)"
    fi
}
