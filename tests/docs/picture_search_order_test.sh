#!/bin/sh
# Where the program looks for its pictures is said three times, in the same
# words: by `ecc16 --help`, by the manual page ecc16(1) (as man shows it)
# and once in docs/. Each says "looked for in PLACES from that folder";
# the PLACES must be the same, and no second file of docs/ may say them.
#
#   picture_search_order_test.sh ECC16 SOURCE_DIR
set -u
program=$1
source_dir=$(cd "$2" && pwd) || exit 1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# The places out of a text: its lines joined, markup and spaces made plain.
places() {
    tr '\n' ' ' | sed 's/`//g; s/  */ /g' | grep -oP 'looked for in .*?from that folder' | head -n 1
}

help=$("$program" --help | places)
[ -n "$help" ] || fail "ecc16 --help says nowhere where the pictures are looked for"
# The manual page as man shows it, on lines long enough not to be broken.
manual=$(groff -man -Tascii -rLL=1000n -P-cbou "$source_dir/packaging/ecc16.1" 2>/dev/null | places)
[ -n "$manual" ] || fail "ecc16(1) says nowhere where the pictures are looked for"
docs=""
for file in "$source_dir"/docs/*.md; do
    said=$(places < "$file")
    [ -z "$said" ] && continue
    [ -z "$docs" ] || fail "docs/ says where the pictures are looked for twice: in $docs_file and in ${file##*/}"
    docs=$said docs_file=${file##*/}
done
[ -n "$docs" ] || fail "docs/ says nowhere where the pictures are looked for"
[ "$help" = "$manual" ] || fail "--help and ecc16(1) differ: '$help' against '$manual'"
[ "$help" = "$docs" ] || fail "--help and docs/$docs_file differ: '$help' against '$docs'"
[ $status -eq 0 ] && echo "ok: the pictures are $help, in the help, the manual page and docs/$docs_file"
exit $status
