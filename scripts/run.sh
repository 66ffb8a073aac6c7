#!/bin/sh
# Installs what is missing, builds the program and runs it. JOBS sets the
# build's parallel jobs (default: the cores).
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_RUN_PACKAGES
cmake -S . -B build -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build -j"$jobs" >/dev/null || exit 1
exec build/ecc16
