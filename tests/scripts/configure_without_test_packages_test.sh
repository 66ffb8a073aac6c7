#!/bin/sh
# README's "Building by hand" on a machine with only the run packages: the
# plain configure succeeds and leaves out the tests, the benchmarks and
# ecc16-lab-mpi, saying which packages would bring them; asked for by ON,
# they make the configure fail with the packages named. GoogleTest, Google
# Benchmark and MPI are hidden from CMake, as if not installed.
#
#   configure_without_test_packages_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-configure-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_MPI=ON"

cmake -S "$source_dir" -B "$scratch/plain" $hidden > "$scratch/plain.log" 2>&1 ||
    { cat "$scratch/plain.log" >&2; fail "the plain configure fails without the test packages"; }
grep -q "ECC16_TESTS is off: install libgtest-dev" "$scratch/plain.log" || fail "no word that the tests are off"
grep -q "ECC16_BENCHMARKS is off: install libbenchmark-dev" "$scratch/plain.log" ||
    fail "no word that the benchmarks are off"
grep -q "ECC16_MPI is off: install openmpi-bin libopenmpi-dev" "$scratch/plain.log" ||
    fail "no word that ecc16-lab-mpi is off"
[ -e "$scratch/plain/tests" ] && fail "the tests are configured all the same"
cmake --build "$scratch/plain" --target help > "$scratch/targets.txt" || fail "no list of targets"
grep -qx '\.\.\. ecc16' "$scratch/targets.txt" || fail "the program is not in the build"
grep -qx '\.\.\. ecc16-lab-mpi' "$scratch/targets.txt" && fail "ecc16-lab-mpi is built without MPI"

for setting in ECC16_TESTS ECC16_BENCHMARKS ECC16_MPI; do
    if cmake -S "$source_dir" -B "$scratch/$setting" $hidden -D$setting=ON > "$scratch/$setting.log" 2>&1; then
        fail "-D$setting=ON configures without its packages"
    fi
    grep -q "$setting is ON but its packages are missing: install" "$scratch/$setting.log" ||
        { cat "$scratch/$setting.log" >&2; fail "-D$setting=ON fails without naming the packages"; }
done
echo "ok: the configure without the test packages"
