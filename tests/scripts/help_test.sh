#!/bin/sh
# Every script a user runs, of scripts/ and bench/, answers --help and -h
# with its usage on standard output and status 0 (status 1 where that
# cannot be written), and an unknown option or one argument too many with
# one line naming it (its control bytes and invalid UTF-8 written out as
# \xNN) and one pointing at --help, status 2: all of it
# before anything runs (cmake, apt-get and the other commands the scripts
# call are stood in by stubs that record a call). scripts/run.sh passes
# its options to the program (run_script_test.sh); packages.sh and
# options.sh are sourced by the others.
#
#   help_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-help-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; status=1; }
mkdir "$scratch/stubs" || exit 1
for command in cmake ctest cpack apt-get dpkg-query sudo emcc npm node mpirun tmux Xvfb xvfb-run dosbox convert \
        python3 git; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls.txt"\nexit 1\n' "$command" "$scratch" > "$scratch/stubs/$command"
done
chmod +x "$scratch"/stubs/*
# One argument too many for each script, and what it is told.
too_many() {
    case $1 in
        scripts/test.sh) echo "a:unexpected argument 'a'" ;;
        scripts/run-dos.sh) echo "fast:unexpected argument 'fast'" ;;
        scripts/run-web.sh) echo "80 81:one port at most, not 2" ;;
        scripts/build-web.sh|scripts/fuzz.sh|scripts/test-web.sh|bench/window_pacing.sh| \
        bench/lab_scaling.sh|bench/pcx_pictures.sh) echo "a b:unexpected argument 'b'" ;;
        bench/piped_run.sh|bench/dos_run.sh|bench/key_wait_wakeups.sh) echo "a b c:unexpected argument 'c'" ;;
        bench/terminal_colours.sh|bench/terminal_drawing.sh) echo "a b c d:unexpected argument 'd'" ;;
        bench/report.sh) ;;  # any number of tables
        *) echo "?:$1 is not in the table of arguments too many" ;;
    esac
}

status=0
scripts=$(cd "$source_dir" && ls scripts/*.sh bench/*.sh | grep -v -e '^scripts/run\.sh$' -e '^scripts/packages\.sh$' \
    -e '^scripts/options\.sh$')
for script in $scripts; do
    name=${script##*/}
    run() {  # arguments of the script, from another folder, with the stubs first in PATH
        rm -f "$scratch/calls.txt"
        (cd "$scratch" && PATH="$scratch/stubs:$PATH" "$source_dir/$script" "$@" > "$scratch/out" 2> "$scratch/err" < /dev/null)
    }
    ran() { [ -e "$scratch/calls.txt" ] && echo " and ran: $(cat "$scratch/calls.txt")"; }
    for help in --help -h; do
        run $help
        result=$?
        [ $result -eq 0 ] || fail "$script $help: status $result$(ran): $(head -n 3 "$scratch/err")"
        grep -Eq "^ *(Usage: )?$script( |\$)" "$scratch/out" || fail "$script $help: no usage naming $script"
        [ -s "$scratch/err" ] && fail "$script $help wrote to standard error: $(head -n 3 "$scratch/err")"
        [ -e "$scratch/calls.txt" ] && fail "$script $help$(ran)"
    done
    (cd "$scratch" && PATH="$scratch/stubs:$PATH" "$source_dir/$script" --help > /dev/full 2> /dev/null < /dev/null)
    result=$?
    [ $result -eq 1 ] || fail "$script --help > /dev/full: status $result, not 1"
    cases="--frobnicate:unknown option '--frobnicate'|-x:unknown option '-x'"
    # What a terminal would act on, written out as the programs write it.
    cases="$cases|--$(printf '\033]2;pwned\007'):unknown option '--\\x1b]2;pwned\\x07'"
    cases="$cases|-$(printf '\302\2332J\233\377\303'):unknown option '-\\xc2\\x9b2J\\x9b\\xff\\xc3'"
    extra=$(too_many "$script")
    [ -n "$extra" ] && cases="$cases|$extra"
    old_ifs=$IFS
    IFS='|'
    for case in $cases; do
        IFS=$old_ifs
        run ${case%%:*}
        result=$?
        [ $result -eq 2 ] || fail "$script ${case%%:*}: status $result, not 2$(ran)"
        printf "%s: %s\nTry '%s --help' for more information.\n" "$name" "${case#*:}" "$script" > "$scratch/expected"
        cmp -s "$scratch/expected" "$scratch/err" ||
            fail "$script ${case%%:*}: not the line naming it and the pointer to --help: $(head -n 3 "$scratch/err")"
        [ -s "$scratch/out" ] && fail "$script ${case%%:*} wrote to standard output"
        [ -e "$scratch/calls.txt" ] && fail "$script ${case%%:*}$(ran)"
    done
    IFS=$old_ifs
done
[ $status -eq 0 ] && echo "ok: $(echo "$scripts" | wc -l) scripts answer --help, -h, an unknown option and an argument too many"
exit $status
