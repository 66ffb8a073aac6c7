#!/bin/sh
# Builds the fuzz targets with clang and runs each of them for SECONDS
# (default 600), all at once, on corpora kept in build-fuzz/fuzz/corpus
# from one run to the next. A crash leaves its input in
# build-fuzz/fuzz/artifacts and makes the command fail.
#
#     scripts/fuzz.sh [SECONDS]
. "$(dirname "$0")/options.sh"
ecc16_options 1 "$@"
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_FUZZ_PACKAGES
seconds=${1:-600}
echo "fuzz.sh: building build-fuzz with clang (a few minutes the first time)..."
cmake --preset fuzz > /dev/null && cmake --build --preset fuzz -j"$jobs" || exit 1
echo "fuzz.sh: running the three fuzz targets for $seconds s each, at once..."

cd build-fuzz/fuzz || exit 1
mkdir -p seeds/loadpcx seeds/read seeds/pcx_convert corpus/loadpcx corpus/read corpus/pcx_convert artifacts
./make_fuzz_seeds seeds/loadpcx seeds/read seeds/pcx_convert || exit 1
pids=""
for target in loadpcx read pcx_convert; do
  max_len=8192
  [ $target = pcx_convert ] && max_len=4096
  ./${target}_fuzz -max_total_time="$seconds" -max_len=$max_len -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix=artifacts/$target- \
    corpus/$target seeds/$target > $target.log 2>&1 &
  pids="$pids $!"
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
for target in loadpcx read pcx_convert; do
  echo "$target: $(grep -E '^(Done|stat::number_of_executed_units)' $target.log | tr '\n' ' ')"
done
[ $status -eq 0 ] || echo "A fuzz target failed; see build-fuzz/fuzz/*.log and artifacts/."
exit $status
