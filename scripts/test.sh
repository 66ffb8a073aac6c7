#!/bin/sh
# Installs what is missing, builds everything and runs every test.
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
ecc16_install $ECC16_TEST_PACKAGES
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" || exit 1
cd build && ctest --output-on-failure -j"$(nproc)"
