#!/bin/sh
# Installs what is missing, builds the program and runs it.
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
ecc16_install $ECC16_RUN_PACKAGES
cmake -S . -B build -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build -j"$(nproc)" >/dev/null || exit 1
exec build/ecc16
