#!/bin/sh
# Installs what is missing, builds everything and runs every test.
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
ecc16_install $ECC16_TEST_PACKAGES
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" || exit 1
status=0
(cd build && ctest --output-on-failure -j"$(nproc)") || status=1
# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Leaks are left to the memcheck run: the display libraries that SDL loads
# and unloads keep memory that LeakSanitizer cannot attribute.
cmake -S . -B build-sanitize -DECC16_SANITIZE=ON -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build-sanitize -j"$(nproc)" || exit 1
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$(nproc)" -LE not_under_sanitizers) || status=1
# The fuzz targets, built with clang, for a bounded number of executions.
CXX=clang++ cmake -S . -B build-fuzz -DECC16_FUZZ=ON -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build-fuzz -j"$(nproc)" --target make_fuzz_seeds loadpcx_fuzz read_fuzz || exit 1
(cd build-fuzz && ctest --output-on-failure -j"$(nproc)" -L fuzz) || status=1
exit $status
