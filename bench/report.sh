#!/bin/sh
# Runs the benchmarks and writes what each prints into the docs, so that
# no measured table is older than its code by accident. Each table of
# docs/*.md that a benchmark makes lies between the markers
# <!-- report:NAME --> and <!-- /report:NAME -->; this script replaces what
# lies between them with the benchmark's output, stamped with its command,
# the commit, the date, the processor, its cores and the load average
# before and after. A benchmark that fails leaves its table as it was, and
# the status is 1.
#
#   bench/report.sh [NAME...]     every table, or those named
#   bench/report.sh --list        the names and their commands
#   bench/report.sh --check       every marker known and paired; runs nothing
#
# It measures the normal build in build/ as scripts/test.sh leaves it (the
# benchmarks, the DOS build with its test tools in build/build-dos, the
# web page and its test packages in build/web). The machine's load counts:
# run it on a quiet machine, or say what else ran.
set -u
. "$(dirname "$0")/../scripts/options.sh"
cd "$(dirname "$0")/.." || exit 1

# The tables: NAME, then the command that measures it, from the source root.
commands() {
    cat <<'COMMANDS'
code build/bench/code_bench
piped-run bench/piped_run.sh build
window bench/window_pacing.sh build
terminal-160x50 bench/terminal_drawing.sh build
terminal-80x24 bench/terminal_drawing.sh build 80 24
terminal-256-colours COLORTERM=no bench/terminal_drawing.sh build
terminal-colours bench/terminal_colours.sh build
lab build/tools/lab/bench/lab_bench
lab-mpi bench/lab_scaling.sh build
pcx-colours build/tools/pcx/bench/colour_error_bench
pcx-pictures bench/pcx_pictures.sh build
dos bench/dos_run.sh build/build-dos build/ecc16
web NODE_PATH=build/web/npm/node_modules node bench/web_page.js build/web 3
COMMANDS
}
command_of() { commands | sed -n "s/^$1 //p"; }
say() { echo "report.sh: $*" >&2; }
# The names of the markers in the docs, each once.
marked_names() { grep -ho '<!-- report:[a-z0-9-]* -->' docs/*.md | sed 's/<!-- report:\(.*\) -->/\1/' | sort; }

check() {
    status=0
    for name in $(marked_names | uniq -d); do say "$name is marked twice"; status=1; done
    for name in $(marked_names | uniq); do
        [ -n "$(command_of "$name")" ] || { say "docs mark a table $name that no command makes"; status=1; }
        file=$(grep -l "<!-- report:$name -->" docs/*.md)
        [ "$(grep -c "^<!-- /report:$name -->\$" "$file")" = 1 ] ||
            { say "$file: $name has no end marker <!-- /report:$name --> of its own line"; status=1; }
        [ "$(grep -c "^<!-- report:$name -->\$" "$file")" = 1 ] ||
            { say "$file: the marker of $name is not on a line of its own"; status=1; }
    done
    for name in $(commands | cut -d' ' -f1); do
        marked_names | grep -qx "$name" || { say "no table of docs/ is marked for $name"; status=1; }
    done
    return $status
}

case ${1:-} in
    --list) commands; exit 0 ;;
    --check) check && echo "report.sh: every marker is known and paired"; exit ;;
esac
ecc16_options $# "$@"
check || exit 2
names=${*:-$(commands | cut -d' ' -f1)}
for name in $names; do
    [ -n "$(command_of "$name")" ] || { say "no table is named $name (bench/report.sh --list)"; exit 2; }
done

commit=$(git rev-parse --short=7 HEAD)
[ -z "$(git status --porcelain --untracked-files=no -- . ':(exclude)docs')" ] ||
    commit="$commit with changes not committed"
processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
cores=$(nproc)
load() { cut -d' ' -f1 /proc/loadavg; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-report.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

status=0
for name in $names; do
    command=$(command_of "$name")
    file=$(grep -l "<!-- report:$name -->" docs/*.md)
    say "$name: $command"
    before=$(load)
    if ! sh -c "$command" > "$work/output" 2>&1 < /dev/null; then
        tail -n 20 "$work/output" >&2
        say "$name failed: its table in $file is left as it was"
        status=1
        continue
    fi
    after=$(load)
    {
        printf 'Measured by `%s` at %s on %s (%s, %s cores; load average %s before, %s after):\n\n' \
            "$command" "$commit" "$(date -u +%F)" "$processor" "$cores" "$before" "$after"
        # Google Benchmark's preamble (the machine, the caches) is the stamp's.
        sed '/^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T/d; /^Running /d; /^Run on /d; /^CPU Caches:/d; /^  L[0-9] /d; /^Load Average:/d; /^\*\*\*WARNING\*\*\*/d' \
            "$work/output" | sed 's/^/    /; s/^ *$//'
        echo
    } > "$work/block"
    awk -v name="$name" -v block="$work/block" '
        $0 == "<!-- report:" name " -->" { print; while ((getline line < block) > 0) print line; inside = 1; next }
        $0 == "<!-- /report:" name " -->" { inside = 0 }
        !inside { print }' "$file" > "$work/doc" && cat "$work/doc" > "$file" || exit 1
    say "$name: $file rewritten"
done
exit $status
