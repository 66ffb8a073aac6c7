#!/bin/sh
# ecc16-states read back by ImageMagick: a 1936x480 PNG of three 640x480
# frames; the corrected one (right) equals the original (left) pixel for
# pixel and the damaged one (middle) does not. Its command line answers as
# every program's does.
tool=$1
build_folder=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
cd "$build_folder" || exit 1
# Help and version on standard output, status 0; a wrong command line: a
# line naming the mistake, one pointing at --help, status 2, no picture.
for option in --help -h; do
  "$tool" "$option" > "$scratch/out.txt" || { echo "ecc16-states $option: status $?"; exit 1; }
  grep -q '^Usage: ecc16-states \[--\] OUTPUT.png' "$scratch/out.txt" || { echo "ecc16-states $option: no usage"; exit 1; }
done
for option in --version -V; do
  [ "$("$tool" "$option")" = "ecc16-states (ecc16) 1.0.0" ] || { echo "ecc16-states $option: no version"; exit 1; }
done
"$tool" --help > /dev/full 2> "$scratch/err.txt"
[ $? -eq 1 ] && grep -q "cannot write the help: No space left on device" "$scratch/err.txt" ||
  { echo "ecc16-states --help > /dev/full: not reported"; exit 1; }
for case in "--bogus:unknown option '--bogus'" ":an output picture is needed" \
            "a.png b.png:only one output picture is taken, not 'b.png' as well"; do
  arguments=${case%%:*}
  (cd "$scratch" && "$tool" $arguments > out.txt 2> err.txt)
  [ $? -eq 2 ] || { echo "ecc16-states $arguments: status not 2"; exit 1; }
  printf "ecc16-states: %s\nTry 'ecc16-states --help' for more information.\n" "${case#*:}" | cmp -s - "$scratch/err.txt" ||
    { echo "ecc16-states $arguments: $(cat "$scratch/err.txt")"; exit 1; }
  [ -s "$scratch/out.txt" ] && { echo "ecc16-states $arguments wrote on standard output"; exit 1; }
  [ -e "$scratch/--bogus" ] || [ -e "$scratch/a.png" ] && { echo "ecc16-states $arguments wrote a picture"; exit 1; }
done
"$tool" "$scratch/states.png" > /dev/full 2>/dev/null || exit 1  # nothing is written on standard output
"$tool" /dev/full 2> "$scratch/err.txt" && { echo "ecc16-states /dev/full: status 0"; exit 1; }
grep -q "cannot write /dev/full: No space left on device" "$scratch/err.txt" || { echo "no message for /dev/full"; exit 1; }
# After --, a name that starts with '-' is the picture's (in the build
# folder, where the pictures are).
trap 'rm -rf "$scratch" ./-states-test.png' EXIT
"$tool" -- -states-test.png && [ -s ./-states-test.png ] || { echo "ecc16-states -- -states-test.png"; exit 1; }
rm -f ./-states-test.png
size=$(identify -format '%wx%h' "$scratch/states.png") || exit 1
[ "$size" = 1936x480 ] || { echo "size $size"; exit 1; }
for frame in 0 1 2; do
  convert "$scratch/states.png" -crop 640x480+$((frame * 648))+0 +repage "$scratch/frame$frame.png" || exit 1
done
compare -metric AE "$scratch/frame0.png" "$scratch/frame2.png" null: 2>/dev/null ||
  { echo "the corrected frame differs from the original"; exit 1; }
if compare -metric AE "$scratch/frame0.png" "$scratch/frame1.png" null: 2>/dev/null; then
  echo "the damaged frame shows no damage"
  exit 1
fi
exit 0
