#!/bin/sh
# What ecc16-pcx takes to convert large pictures: for each input, made here
# with ImageMagick's convert (or written byte by byte: headers that declare
# more pixels than the file holds), the file's size, the converter's peak
# resident size and its wall time (/usr/bin/time), the status (1: refused).
# Then the colour reduction's threads: a 640x480 picture and a
# 12-megapixel JPEG on two cores (taskset -c 0,1), on libimagequant's one
# thread and on two (OMP_NUM_THREADS=2), and on all the cores, on one
# thread and on as many as the cores. A figure, not a test; the inputs
# take about 1 GB in TMPDIR while it runs.
#
#   bench/pcx_pictures.sh [BUILD]      (default build)
set -u
. "$(dirname "$0")/../scripts/options.sh"
ecc16_options 1 "$@"
build=$(cd "${1:-build}" && pwd) || exit 1
converter=$build/ecc16-pcx
[ -x "$converter" ] || { echo "build $converter first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-pcx-bench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
gradient="gradient:rgba(200,20,30,0.9)-rgba(10,200,60,0.5)"

# measure LABEL FILE [ENVIRONMENT...]: one conversion, one line.
measure() {
    label=$1 file=$2
    shift 2
    env "$@" /usr/bin/time -o "$work/time" -f '%M %e %x' "$converter" "$file" "$work/out.pcx" \
        > /dev/null 2> "$work/errors"
    # The last line: time says first when the status is not 0.
    read -r peak_kb wall status <<EOF
$(tail -n 1 "$work/time")
EOF
    size=$(stat -c %s "$file")
    awk -v label="$label" -v size="$size" -v peak="$peak_kb" -v wall="$wall" -v status="$status" 'BEGIN {
        unit = size >= 1e6 ? sprintf("%.1f MB", size / 1e6) : size >= 1e3 ? sprintf("%.0f KB", size / 1e3) : size " B"
        printf "%-62s %9s %8.0f MB %6.2f s  %d\n", label, unit, peak / 1024, wall, status }'
}
make_input() {  # FILE, then convert's arguments, which end with the output
    file=$1
    shift
    convert "$@" && [ -s "$file" ] || { echo "convert could not make $file" >&2; exit 1; }
}

printf '%-62s %9s %11s %8s  %s\n' "input" "file" "peak" "wall" "status"
make_input "$work/16.png" -size 10000x10000 "$gradient" -depth 16 "PNG64:$work/16.png"
measure "png, 16-bit RGBA, 10000x10000 (gradient, -depth 16 PNG64:)" "$work/16.png"
rm -f "$work/16.png"
make_input "$work/8.png" -size 10000x10000 "$gradient" -depth 8 "PNG32:$work/8.png"
measure "png, 8-bit RGBA, 10000x10000 (the same, -depth 8 PNG32:)" "$work/8.png"
make_input "$work/interlaced.png" "$work/8.png" -interlace PNG "PNG32:$work/interlaced.png"
measure "png, the same, interlaced (-interlace PNG)" "$work/interlaced.png"
rm -f "$work/interlaced.png"
make_input "$work/big.jpg" "$work/8.png" -quality 90 "$work/big.jpg"
measure "jpg, 10000x10000 (the same, -quality 90)" "$work/big.jpg"
rm -f "$work/8.png" "$work/big.jpg"
make_input "$work/big.gif" -size 5000x5000 plasma:fractal "GIF:$work/big.gif"
measure "gif, 5000x5000 (plasma:fractal)" "$work/big.gif"
rm -f "$work/big.gif"
make_input "$work/big.ppm" -size 9000x9000 gradient:red-blue -depth 8 "$work/big.ppm"
measure "ppm, 8 bits, 9000x9000 (gradient:red-blue -depth 8)" "$work/big.ppm"
make_input "$work/big.bmp" "$work/big.ppm" "BMP3:$work/big.bmp"
measure "bmp, 24 bits, 9000x9000 (that ppm, BMP3:)" "$work/big.bmp"
rm -f "$work/big.bmp"
make_input "$work/big.tga" "$work/big.ppm" "$work/big.tga"
measure "tga, 24 bits, 9000x9000 (that ppm)" "$work/big.tga"
rm -f "$work/big.tga" "$work/big.ppm"
# Headers declaring 10000x10000 (10h 27h) with next to no pixels after them.
printf 'GIF89a\020\047\020\047\200\000\000\000\000\000\377\377\377,\000\000\000\000\020\047\020\047\000\002\001D\000;' \
    > "$work/declared.gif"
measure "gif declaring 10000x10000 (refused)" "$work/declared.gif"
printf 'BM\066\000\000\000\000\000\000\000\066\000\000\000\050\000\000\000\020\047\000\000\020\047\000\000\001\000\030\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' \
    > "$work/declared.bmp"
measure "bmp declaring 10000x10000 (refused)" "$work/declared.bmp"
printf '\000\000\002\000\000\000\000\000\000\000\000\000\020\047\020\047\030\040' > "$work/declared.tga"
measure "tga declaring 10000x10000 (refused)" "$work/declared.tga"

echo
echo "the colour reduction's threads, on two cores (taskset -c 0,1):"
make_input "$work/photo.jpg" -size 640x480 plasma:fractal -quality 92 "$work/photo.jpg"
make_input "$work/photo12.jpg" -size 4000x3000 plasma:fractal -quality 92 "$work/photo12.jpg"
for threads in 1 2; do
    measure "jpg, 640x480 (plasma:fractal -quality 92), $threads thread(s)" "$work/photo.jpg" \
        OMP_NUM_THREADS=$threads taskset -c 0,1
    measure "jpg, 4000x3000 (the same), $threads thread(s)" "$work/photo12.jpg" OMP_NUM_THREADS=$threads taskset -c 0,1
done
cores=$(nproc)
echo "and on all $cores cores:"
for threads in 1 "$cores"; do
    measure "jpg, 640x480, $threads thread(s)" "$work/photo.jpg" OMP_NUM_THREADS=$threads
    measure "jpg, 4000x3000, $threads thread(s)" "$work/photo12.jpg" OMP_NUM_THREADS=$threads
done
