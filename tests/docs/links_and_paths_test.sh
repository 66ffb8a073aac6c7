#!/bin/sh
# What README.md and docs/ point at exists: every link to a file of the
# tree, with its #section where it names one (a heading of that file, as
# the link's anchor is made of it: lower case, punctuation dropped, spaces
# as hyphens), and every path of the source tree that they quote (a word
# in backquotes or on a command line that starts with one of its folders,
# such as `tools/lab/channel.h` or scripts/run-dos.sh --fast; a command
# line that changes folder first is left out).
#
#   links_and_paths_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
anchors_of() {  # the anchors of a Markdown file's headings
    grep '^#' "$1" | sed 's/^#* *//' | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
folders='main|CODE|IO|VGA|platform|tools|tests|bench|fuzz|scripts|packaging|cmake|docs|\.ci'
for file in README.md docs/*.md; do
    dir=$(dirname "$file")
    # Links: ](target) with no scheme.
    for target in $(grep -o '](\([^)]*\))' "$file" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:'); do
        path=${target%%#*}
        anchor=""
        case $target in *'#'*) anchor=${target#*#} ;; esac
        [ -n "$path" ] && resolved=$dir/$path || resolved=$file
        if [ ! -e "$resolved" ]; then
            fail "$file links to $target, which does not exist"
        elif [ -n "$anchor" ] && ! anchors_of "$resolved" | grep -qx "$anchor"; then
            fail "$file links to $target: no such section in $resolved"
        fi
    done
    # Quoted paths of the source tree, from the root.
    for path in $({ grep -o '`[^`]*`' "$file" | tr -d '`'; grep '^    ' "$file" | grep -v '^ *cd '; } | tr ' (),;' '\n\n\n\n\n' |
            grep -E "^($folders)/" | sed 's/[.:]$//' | sort -u); do
        # A glob must match something.
        set -- $path
        [ -e "$1" ] || fail "$file names $path, which does not exist"
    done
done
[ $status -eq 0 ] && echo "ok: every link and path of README.md and docs/ exists"
exit $status
