#!/bin/sh
# What the sources' comments point at exists, as links_and_paths_test.sh
# checks for the docs: every file name that a comment of a tracked source
# file mentions (C++, assembly, JavaScript, HTML, shell, CMake, Python).
# A path is found from the root, from the file's folder or from one of
# its parents; a bare name is the name of some file of the tree. Left out:
# absolute paths and URLs, a value given to an option (-DSOURCE=in.txt),
# the system's headers (under /usr/include), and the files that a build or
# a run makes (MADE below).
#
#   source_comment_paths_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
MADE='ecc16.js explore.js floor.html'
extensions='cpp|h|js|S|sh|cmake|py|html|ld|md|json|txt|conf'
status=0
tracked=$(mktemp) || exit 1
names=$(mktemp) || exit 1
trap 'rm -f "$tracked" "$names"' EXIT
# The tree's files: git's, or outside a checkout every file but the builds'.
git ls-files > "$tracked" 2>/dev/null ||
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||' > "$tracked"
sed 's|.*/||' "$tracked" | sort -u > "$names"

exists_from() {  # exists_from FILE NAME: NAME found from FILE's folders or the root
    dir=$(dirname "$1")
    while :; do
        [ -e "$dir/$2" ] && return 0
        [ "$dir" = . ] && return 1
        dir=$(dirname "$dir")
    done
}

for file in $(grep -E "\.($extensions)\$|(^|/)CMakeLists\.txt\$" "$tracked" | grep -vE '^(docs/|README\.md$)'); do
    case $file in
        *.sh|*.cmake|*.py|*.conf|*CMakeLists.txt) comment='(^|[[:space:]])#.*' ;;
        *.html) comment='(<!--|(^|[[:space:]])//).*' ;;
        *.md|*.json|*.txt) continue ;;
        *) comment='(^|[[:space:]])(//|/\*|\*).*' ;;
    esac
    for name in $(grep -oE "$comment" "$file" | grep -oE "(^|[^=A-Za-z0-9_./-])[A-Za-z0-9_./-]+\.($extensions)\\b" |
            sed 's|^[^A-Za-z0-9_./-]||' | sort -u); do
        case $name in /*|*//*) continue ;; esac
        case " $MADE " in *" $name "*) continue ;; esac
        exists_from "$file" "$name" && continue
        case $name in
            */*) ;;
            *) grep -qxF "$name" "$names" && continue
               [ -n "$(find /usr/include -name "$name" -print -quit 2>/dev/null)" ] && continue ;;
        esac
        echo "FAIL: a comment of $file names $name, which does not exist" >&2
        status=1
    done
done
[ $status -eq 0 ] && echo "ok: every file that the sources' comments name exists"
exit $status
