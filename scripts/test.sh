#!/bin/sh
# Installs what is missing, builds everything and runs every test. JOBS
# sets the parallel jobs of the builds and of the test runs (default: the
# cores).
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_TEST_PACKAGES
cmake -S . -B build -DECC16_TESTS=ON -DECC16_BENCHMARKS=ON >/dev/null && cmake --build build -j"$jobs" || exit 1
status=0
(cd build && ctest --output-on-failure -j"$jobs") || status=1
# The web page: its program under node and the page in Chromium.
sh scripts/test-web.sh build || status=1
# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Leaks are left to the memcheck run: the display libraries that SDL loads
# and unloads keep memory that LeakSanitizer cannot attribute.
cmake -S . -B build-sanitize -DECC16_SANITIZE=ON -DECC16_TESTS=ON -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build-sanitize -j"$jobs" || exit 1
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -LE not_under_sanitizers) || status=1
# The program-level tests again on a Debug build (-O0, where the linker
# keeps one copy of each inline function), linked with link-time
# optimisation so that two different definitions of one name fail the link
# (-Werror=odr). The pictures are the normal build's.
cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-Werror=odr -DECC16_TESTS=ON -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build-debug -j"$jobs" \
    --target ecc16 print_every_byte program_tests window_tests terminal_window_tests &&
  cp build/hubble.pcx build/splash.pcx build-debug/ || exit 1
(cd build-debug && ctest --output-on-failure -j"$jobs" -L program) || status=1
# The fuzz targets, built with clang, for a bounded number of executions.
CXX=clang++ cmake -S . -B build-fuzz -DECC16_FUZZ=ON -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF >/dev/null &&
  cmake --build build-fuzz -j"$jobs" --target make_fuzz_seeds loadpcx_fuzz read_fuzz pcx_convert_fuzz || exit 1
(cd build-fuzz && ctest --output-on-failure -j"$jobs" -L fuzz) || status=1
exit $status
