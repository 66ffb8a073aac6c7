#!/bin/sh
# ecc16-states read back by ImageMagick: a 1936x480 PNG of three 640x480
# frames; the corrected one (right) equals the original (left) pixel for
# pixel and the damaged one (middle) does not. An option is refused.
tool=$1
build_folder=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
cd "$build_folder" || exit 1
# An option gives the usage and status 2, and writes no picture of its name.
for option in --help -h --version; do
  "$tool" "$option" 2> "$scratch/usage.txt"
  status=$?
  [ $status -eq 2 ] || { echo "ecc16-states $option: status $status"; exit 1; }
  grep -q '^Usage: ecc16-states OUTPUT.png' "$scratch/usage.txt" || { echo "ecc16-states $option: no usage"; exit 1; }
  [ -e "./$option" ] && { rm -f "./$option"; echo "ecc16-states $option wrote a file of that name"; exit 1; }
done
"$tool" "$scratch/states.png" || exit 1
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
