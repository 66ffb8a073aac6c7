#!/bin/sh
# Every example output that README.md and docs/ show is what its command
# prints today: a block fenced by ``` right under the line
#
#   <!-- output of: COMMAND -->
#
# must equal COMMAND's standard output, run by sh from a folder where
# build/ is the build tested, with no terminal (NO_COLOR set, input from
# /dev/null). Only commands whose output is the same on every run and
# machine are marked so (a fixed seed, no timing).
#
#   example_outputs_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$(cd "$1" && pwd) || exit 1
build=$(cd "$2" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-example-outputs.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
mkdir "$scratch/run" && ln -s "$build" "$scratch/run/build" || exit 1

# Each example as scratch/N.where (FILE:LINE), N.command and N.shown; a
# marker without its block right under it is told.
(cd "$source_dir" && awk -v out="$scratch/" '
    FNR == 1 { marked = 0 }
    inside && /^```$/ { inside = 0; close(shown); next }
    inside { print > shown; next }
    marked && /^```$/ { inside = 1; marked = 0; shown = out n ".shown"; printf "" > shown; next }
    marked { print FILENAME ":" where ": no ``` block right under the marker" > (out "unmatched"); marked = 0 }
    /^<!-- output of: .* -->$/ {
        n++; marked = 1; where = FNR
        print FILENAME ":" FNR > (out n ".where"); close(out n ".where")
        command = $0; sub(/^<!-- output of: /, "", command); sub(/ -->$/, "", command)
        print command > (out n ".command"); close(out n ".command")
    }
    END { if (marked) print FILENAME ":" where ": no ``` block right under the marker" > (out "unmatched") }
' README.md docs/*.md) || exit 1
[ -f "$scratch/unmatched" ] && while read -r line; do fail "$line"; done < "$scratch/unmatched"

count=0
for where_file in "$scratch"/*.where; do
    [ -e "$where_file" ] || break
    n=${where_file%.where}
    [ -f "$n.shown" ] || continue
    where=$(cat "$where_file")
    command=$(cat "$n.command")
    count=$((count + 1))
    (cd "$scratch/run" && NO_COLOR=1 sh -c "$command" > "$n.printed" 2> "$n.errors" < /dev/null) ||
        { fail "$where: \`$command\` failed: $(head -n 5 "$n.errors")"; continue; }
    diff -u "$n.shown" "$n.printed" > "$n.diff" ||
        fail "$where: the example is not what \`$command\` prints now (- shown, + printed):
$(cat "$n.diff")"
done
[ $count -gt 0 ] || fail "no example output is marked in README.md or docs/"
[ $status -eq 0 ] && echo "ok: every example output ($count) is what its command prints"
exit $status
