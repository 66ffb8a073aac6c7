#!/bin/sh
# The DOS release as a user gets it: ecc16-dos.zip holds exactly ECC16.COM,
# HUBBLE.PCX, SPLASH.PCX and LISEZMOI.TXT, stored as on DOS; LISEZMOI.TXT
# is French in code page 437 with CR LF line ends, lines that fit the
# 80-column screen, and says what the program shows, what it needs and how
# to run it. Unzipped into a folder of its own, the program runs in DOSBox
# as run_in_dosbox.sh runs the build's (the line "Ab", the four keys): the
# same checks of transcript, status, screens and memory.
#
#   release_zip_test.sh DOS_BUILD_DIR NATIVE_PROGRAM WORK_AREA_CHECKER
set -u
dos_build=$(cd "$1" && pwd) || exit 1
script_dir=$(cd "$(dirname "$0")" && pwd) || exit 1
zip=$dos_build/ecc16-dos.zip
fail() { echo "FAIL (release): $*" >&2; exit 1; }
[ -f "$zip" ] || fail "no ecc16-dos.zip in $dos_build"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-release.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

names=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$names" = "ECC16.COM HUBBLE.PCX SPLASH.PCX LISEZMOI.TXT " ] || fail "the zip holds: $names"
zipinfo "$zip" | awk '/^-/ && $3 != "fat" { bad = 1 } END { exit bad }' ||
    fail "entries not stored as on DOS: $(zipinfo "$zip")"
unzip -q "$zip" -d "$scratch/c" || fail "unzip failed"
for file in ECC16.COM HUBBLE.PCX SPLASH.PCX; do
    cmp -s "$scratch/c/$file" "$dos_build/$file" || fail "$file in the zip is not the build's"
done

readme=$scratch/c/LISEZMOI.TXT
[ -z "$(tr -d '\r\n' < "$readme" | tr -d '\040-\176\200-\377')" ] ||
    fail "LISEZMOI.TXT holds control characters"
[ "$(tr -d '\r' < "$readme" | wc -l)" -eq "$(tr -cd '\r' < "$readme" | wc -c)" ] ||
    fail "a line of LISEZMOI.TXT does not end with CR LF"
[ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "LISEZMOI.TXT does not end with CR LF"
text=$(iconv -f CP437 -t UTF-8 "$readme" | tr -d '\r') || fail "LISEZMOI.TXT is not code page 437"
[ "$(printf '%s\n' "$text" | wc -L)" -le 79 ] || fail "a line of LISEZMOI.TXT is wider than the screen"
# é is 82h in code page 437; in UTF-8 it would be two bytes.
grep -q "$(printf '\202')" "$readme" || fail "LISEZMOI.TXT has no é of code page 437"
for words in "Ce que montre ECC16" "Ce qu'il faut" "Comment le lancer" "386" "VGA" "252 Ko" "ECC16"; do
    printf '%s\n' "$text" | grep -q "$words" || fail "LISEZMOI.TXT does not say \"$words\""
done

# The test tools of the build beside the release's files, as on the drive
# of run_in_dosbox.sh (which takes the symbols' offsets from ECC16.elf).
for tool in PUTKEYS.COM FILLMEM.COM SCREEN.COM DUMPWORK.COM HOLDMEM.COM KEYSHOT.COM ECC16.elf; do
    cp "$dos_build/$tool" "$scratch/c/" || fail "$tool is not built in $dos_build"
done
"$script_dir/run_in_dosbox.sh" "$scratch/c" "$2" "$3" ab || fail "the unzipped program failed in DOSBox"
echo "ok (release): $(stat -c %s "$zip") bytes, 4 files, runs in DOSBox"
